// The window's side of picture loading: the loader's picture as a QImage to show, and a shown
// picture exported back as an owned picture for the read.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

#include "kelvaro/picture.h"

namespace kelvaro {

// A decoded picture, opaque (transparent pixels laid on white), or the reason there is none.
struct LoadedPicture {
  QImage image;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

LoadedPicture LoadPictureFile(const QString& fileName);
LoadedPicture DecodePicture(const QByteArray& contents);

// The picture (blue-green-red, bottom row first) as a top-down RGB888 image; a null image when
// memory runs out.
QImage ImageFromPicture(const Picture& picture);

// The image at its own size as 24-bit blue-green-red rows, bottom row first, 4-byte aligned.
Picture PictureFromImage(const QImage& image);

}  // namespace kelvaro
