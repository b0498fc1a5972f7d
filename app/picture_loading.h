// Reading a picture file whole and decoding it with Qt's image readers (JPEG, Windows bitmap,
// GIF, PNG, told apart by content), and exporting a picture as the driver's 24-bit raster.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

#include "recognizer/driver/raster.h"

namespace kelvaro {

inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;

// A decoded picture, opaque (transparent pixels laid on white), or the reason there is none.
struct LoadedPicture {
  QImage image;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

LoadedPicture LoadPictureFile(const QString& fileName);
LoadedPicture DecodePicture(const QByteArray& contents);

// The picture at its own size as 24-bit blue-green-red rows, bottom row first, 4-byte aligned.
Raster ExportRaster(const QImage& image);

}  // namespace kelvaro
