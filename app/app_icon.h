// The application icon, a stacked-barcode glyph (drawn by tools/make_icon.py): the 32 x 32 one of
// the about box, and every size a window manager or launcher may ask for.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace kelvaro {

inline constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

QPixmap ApplicationIconPixmap();
QIcon ApplicationIcon();

}  // namespace kelvaro
