// "Sans Serif" is the generic family every font configuration resolves to its default face.
#include "app/window_style.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace kelvaro {

QFont SansFont(int pixelHeight, bool bold, bool underline) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

void PaintText(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

void FitToText(QWidget* label) {
  label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

}  // namespace kelvaro
