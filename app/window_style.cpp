// "Sans Serif" is the generic family every font configuration resolves to its default face.
#include "app/window_style.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace kelvaro {

namespace {
constexpr int kSmallestPixelHeight = 8;
}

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
  const QWidget* parent = label->parentWidget();
  if (parent == nullptr) return;
  const int room = parent->contentsRect().right() + 1 - label->x();
  if (label->width() <= room) return;
  // Too long for its panel even at full width (a long web address): the whole text stays
  // readable in a smaller face rather than being cut off.
  label->resize(room, label->height());
  QFont font = label->font();
  while (font.pixelSize() > kSmallestPixelHeight) {
    font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    if (label->sizeHint().width() <= room) break;
  }
}

}  // namespace kelvaro
