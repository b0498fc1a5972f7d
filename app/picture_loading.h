// The window's side of picture loading: the loader's raster as a QImage to show, and a shown
// picture exported back as the driver's 24-bit raster.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

#include "loader/picture_limits.h"
#include "recognizer/image/raster.h"

namespace kelvaro {

// A decoded picture, opaque (transparent pixels laid on white), or the reason there is none.
struct LoadedPicture {
  QImage image;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

LoadedPicture LoadPictureFile(const QString& fileName);
LoadedPicture DecodePicture(const QByteArray& contents);

// The raster as a top-down RGB888 picture; a null image when memory runs out.
QImage ImageFromRaster(const Raster& raster);

// The picture at its own size as 24-bit blue-green-red rows, bottom row first, 4-byte aligned.
Raster ExportRaster(const QImage& image);

}  // namespace kelvaro
