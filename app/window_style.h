// The look shared by both windows: the platform's default sans-serif face at a given height in
// pixels (standing in for the classic small dialog font), coloured text and auto-sized labels.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace kelvaro {

QFont SansFont(int pixelHeight, bool bold = false, bool underline = false);
void PaintText(QWidget* widget, const QColor& color);
// Widens a label to its text when the text does not fit, as the classic auto-sized label does;
// where its parent ends first, the label ends there and its face shrinks until the text fits.
void FitToText(QWidget* label);

}  // namespace kelvaro
