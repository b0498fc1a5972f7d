// Painting the picture stretched over the whole area, and the outlines over it.
#include "app/stretched_image.h"

#include <QPainter>
#include <QPolygonF>
#include <utility>

namespace kelvaro {

void StretchedImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  shown_ = QPixmap();
  outlines_.clear();
  update();
}

void StretchedImage::ClearPicture() {
  SetPicture(QImage());
}

void StretchedImage::SetOutlines(std::vector<SymbolOutline> outlines) {
  outlines_ = std::move(outlines);
  update();
}

void StretchedImage::ClearOutlines() {
  outlines_.clear();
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
  if (outlines_.empty()) return;

  const double scaleX = static_cast<double>(width()) / picture_.width();
  const double scaleY = static_cast<double>(height()) / picture_.height();
  std::vector<QPolygonF> shapes;
  for (const SymbolOutline& outline : outlines_) {
    QPolygonF& shape = shapes.emplace_back();
    for (const QPointF& corner : outline)
      shape << QPointF(corner.x() * scaleX, corner.y() * scaleY);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // A dark seam under the bright line keeps it visible on light and on colourful pictures; all
  // seams go first, so that neighbours' seams do not cover each other's bright lines.
  painter.setPen(QPen(QColor(0, 0, 0, 140), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const QPolygonF& shape : shapes) painter.drawPolygon(shape);
  painter.setPen(QPen(kOutlineColour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const QPolygonF& shape : shapes) painter.drawPolygon(shape);
}

}  // namespace kelvaro
