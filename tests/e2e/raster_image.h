// The inverse of the loader's export for tests that save drawn symbols as picture files: a
// bottom-up blue-green-red raster as a top-down RGB QImage.
#pragma once

#include <QImage>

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

}  // namespace kelvaro::testing
