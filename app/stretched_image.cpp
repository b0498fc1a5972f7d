// Painting the picture stretched over the whole area.
#include "app/stretched_image.h"

#include <QPainter>

namespace kelvaro {

void StretchedImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  shown_ = QPixmap();
  update();
}

void StretchedImage::ClearPicture() {
  picture_ = QImage();
  shown_ = QPixmap();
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
}

}  // namespace kelvaro
