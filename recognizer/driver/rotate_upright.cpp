// Turning a raster by any angle: a rotation about the centres of the raster and of its copy, which
// the plane-map resampling carries out.
#include "recognizer/driver/rotate_upright.h"

#include <cmath>
#include <numbers>

namespace kelvaro {

PixelPoint RotatedSize(std::int32_t width, std::int32_t height, double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(radians));
  const double s = std::abs(std::sin(radians));
  // Rounded so that an exact quarter turn keeps the sides exactly.
  return {static_cast<std::int32_t>(std::lround(width * c + height * s)),
          static_cast<std::int32_t>(std::lround(width * s + height * c))};
}

Homography RotationToSource(std::int32_t width, std::int32_t height, double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  // Exact at the quarter turns, whose copies then lose no border pixel to rounding.
  const auto exact = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
  const double c = exact(std::cos(radians));
  const double s = exact(std::sin(radians));
  const PixelPoint size = RotatedSize(width, height, degrees);
  const double cx = (size.x - 1) / 2.0;
  const double cy = (size.y - 1) / 2.0;
  const double sx = (width - 1) / 2.0;
  const double sy = (height - 1) / 2.0;
  // With y down, turning the picture counter-clockwise takes an offset (u, v) of the copy to
  // (u cos - v sin, u sin + v cos) of the source.
  return {c, -s, sx - c * cx + s * cy, s, c, sy - s * cx - c * cy, 0.0, 0.0, 1.0};
}

ImageBuffer RotatedCopy(const ImageBuffer& source, double degrees) {
  const PixelPoint size = RotatedSize(source.width, source.height, degrees);
  return RectifiedCopy(source, RotationToSource(source.width, source.height, degrees), size.x,
                       size.y);
}

}  // namespace kelvaro
