// Turning a raster by any angle: a rotation about the centres of the raster and of its copy,
// resampled bilinearly in fixed point along each row.
#include "recognizer/image/rotate_upright.h"
#include "recognizer/threads/read_stop.h"

#include <cmath>
#include <cstring>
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

namespace {

void RotateInto(const ImageBuffer& source, const Homography& map, ImageBuffer& copy,
                const ReadStop* stop) {
  const PixelPoint size{copy.width, copy.height};
  const std::int64_t stride = copy.stride;
  StopMeter meter(stop);
  std::memset(copy.pixels, 255, static_cast<std::size_t>(stride * size.y));
  // Source positions in 1/65536 of a pixel, stepped along each row; weights in 1/256.
  constexpr double kOne = 65536.0;
  const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * kOne)); };
  const std::int64_t dx = fixed(map[0]);
  const std::int64_t dy = fixed(map[3]);
  const std::int64_t maxX = static_cast<std::int64_t>(source.width - 1) << 16;
  const std::int64_t maxY = static_cast<std::int64_t>(source.height - 1) << 16;
  const auto stride0 = static_cast<std::size_t>(source.stride);
  for (std::int32_t y = 0; y < size.y; ++y) {
    std::uint8_t* row =
        copy.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::int64_t sx = fixed(map[1] * y + map[2]);
    std::int64_t sy = fixed(map[4] * y + map[5]);
    for (std::int32_t x = 0; x < size.x; ++x, sx += dx, sy += dy) {
      if (sx < 0 || sy < 0 || sx > maxX || sy > maxY) continue;
      const auto x0 = static_cast<std::size_t>(sx >> 16);
      const auto y0 = static_cast<std::size_t>(sy >> 16);
      const auto wx = static_cast<std::int32_t>((sx & 0xFFFF) >> 8);
      const auto wy = static_cast<std::int32_t>((sy & 0xFFFF) >> 8);
      const std::size_t x1 = wx > 0 ? x0 + 1 : x0;
      const std::size_t y1 = wy > 0 ? y0 + 1 : y0;
      const std::uint8_t* a = source.pixels + y0 * stride0 + 3 * x0;
      const std::uint8_t* b = source.pixels + y0 * stride0 + 3 * x1;
      const std::uint8_t* c = source.pixels + y1 * stride0 + 3 * x0;
      const std::uint8_t* d = source.pixels + y1 * stride0 + 3 * x1;
      for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t top = a[k] * (256 - wx) + b[k] * wx;
        const std::int32_t bottom = c[k] * (256 - wx) + d[k] * wx;
        row[3 * static_cast<std::size_t>(x) + k] =
            static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
    meter.Add(size.x);
  }
}

}  // namespace

ImageBuffer RotatedCopy(const ImageBuffer& source, double degrees, const ReadStop* stop) {
  const PixelPoint size = RotatedSize(source.width, source.height, degrees);
  const Homography map = RotationToSource(source.width, source.height, degrees);
  const std::int64_t stride = StrideForWidth(size.x);
  return Filled(ImageBuffer{AllocatePixels(stride * size.y), size.x,
                            static_cast<std::int32_t>(stride), size.y, 1},
                [&](ImageBuffer& copy) { RotateInto(source, map, copy, stop); });
}

}  // namespace kelvaro
