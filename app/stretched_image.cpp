// Painting the picture stretched over the whole area, and the outline over it.
#include "app/stretched_image.h"

#include <QPainter>
#include <QPolygonF>

namespace kelvaro {

void StretchedImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  shown_ = QPixmap();
  outline_.reset();
  update();
}

void StretchedImage::ClearPicture() {
  SetPicture(QImage());
}

void StretchedImage::SetOutline(const SymbolOutline& outline) {
  outline_ = outline;
  update();
}

void StretchedImage::ClearOutline() {
  outline_.reset();
  update();
}

void StretchedImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  if (shown_.size() != size()) {
    shown_ = QPixmap::fromImage(
        picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, shown_);
  if (!outline_) return;

  const double scaleX = static_cast<double>(width()) / picture_.width();
  const double scaleY = static_cast<double>(height()) / picture_.height();
  QPolygonF shape;
  for (const QPointF& corner : *outline_)
    shape << QPointF(corner.x() * scaleX, corner.y() * scaleY);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // A dark seam under the bright line keeps it visible on light and on colourful pictures.
  painter.setPen(QPen(QColor(0, 0, 0, 140), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolygon(shape);
  painter.setPen(QPen(kOutlineColour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolygon(shape);
}

}  // namespace kelvaro
