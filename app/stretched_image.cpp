// Painting the picture stretched over the whole area.
#include "app/stretched_image.h"

#include <QPainter>

namespace kelvaro {

void StretchedImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void StretchedImage::ClearPicture() {
  picture_ = QImage();
  update();
}

void StretchedImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

}  // namespace kelvaro
