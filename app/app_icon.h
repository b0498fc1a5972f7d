// The application icon, a 32 x 32 stacked-barcode glyph (drawn by tools/make_icon.py), shared by
// the main window, the about box and the installed desktop entry.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelvaro {

QPixmap ApplicationIconPixmap();
QIcon ApplicationIcon();

}  // namespace kelvaro
