// Points of a raster: whole pixels, and real positions between them where a fit or a mapping
// lands.
#pragma once

#include <cstdint>

namespace kelvaro {

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct RealPoint {
  double x = 0.0;
  double y = 0.0;
};

}  // namespace kelvaro
