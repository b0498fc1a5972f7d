// The inverse of the loader's export for tests that save drawn symbols as picture files: a
// bottom-up blue-green-red raster as a top-down RGB QImage; and the sweeps' pictures kept as files.
#pragma once

#include <QImage>
#include <QString>
#include <cstdlib>

#include "recognizer/image/raster.h"

namespace kelvaro::testing {

inline QImage ImageFromRaster(const Raster& raster) {
  QImage image(raster.width, raster.height, QImage::Format_RGB888);
  for (int y = 0; y < raster.height; ++y) {
    const std::uint8_t* row = raster.pixels.data() + (raster.height - 1 - y) * raster.stride;
    std::uint8_t* out = image.scanLine(y);
    for (int x = 0; x < raster.width; ++x) {
      out[3 * x] = row[3 * x + 2];
      out[3 * x + 1] = row[3 * x + 1];
      out[3 * x + 2] = row[3 * x];
    }
  }
  return image;
}

// KELVARO_SWEEP_KEEP=DIR, for a run by hand: every picture of a sweep is written to
// DIR/<sweep>-<index>.png, so two builds can be compared picture by picture through kelvaro-cli.
inline void KeepSweepPicture(const QImage& picture, const char* sweep, int index) {
  const char* dir = std::getenv("KELVARO_SWEEP_KEEP");
  if (dir == nullptr) return;
  picture.save(QString("%1/%2-%3.png").arg(dir).arg(sweep).arg(index, 4, 10, QChar('0')), "PNG");
}

inline void KeepSweepPicture(const Raster& picture, const char* sweep, int index) {
  if (std::getenv("KELVARO_SWEEP_KEEP") != nullptr) {
    KeepSweepPicture(testing::ImageFromRaster(picture), sweep, index);
  }
}

}  // namespace kelvaro::testing
