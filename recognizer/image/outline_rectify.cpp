// The eight unknowns of the plane map from four point pairs, by elimination with pivoting, and
// the bilinear resampling through it.
#include "recognizer/image/outline_rectify.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "recognizer/threads/read_stop.h"
#include "recognizer/threads/row_bands.h"

namespace kelvaro {

bool HomographyBetween(const std::array<RealPoint, 4>& from, const std::array<RealPoint, 4>& to,
                       Homography& map) {
  std::array<std::array<double, 9>, 8> rows{};
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
    rows[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    rows[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
  }
  for (std::size_t c = 0; c < 8; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < 8; ++r) {
      if (std::fabs(rows[r][c]) > std::fabs(rows[pivot][c])) pivot = r;
    }
    if (std::fabs(rows[pivot][c]) < 1e-9) return false;
    std::swap(rows[c], rows[pivot]);
    for (std::size_t r = 0; r < 8; ++r) {
      if (r == c) continue;
      const double factor = rows[r][c] / rows[c][c];
      for (std::size_t k = c; k < 9; ++k) rows[r][k] -= factor * rows[c][k];
    }
  }
  for (std::size_t c = 0; c < 8; ++c) map[c] = rows[c][8] / rows[c][c];
  map[8] = 1.0;
  return true;
}

RealPoint ApplyHomography(const Homography& m, RealPoint p) {
  const double w = m[6] * p.x + m[7] * p.y + m[8];
  if (w == 0.0) return {-1.0, -1.0};
  return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

namespace {

void ResampleInto(const ImageBuffer& source, const Homography& map, ImageBuffer& copy,
                  WorkPool* pool, const ReadStop* stop) {
  const std::int32_t width = copy.width;
  const std::int32_t height = copy.height;
  const std::int64_t stride = copy.stride;
  std::memset(copy.pixels, 255, static_cast<std::size_t>(stride * height));
  const auto at = [&source](std::int32_t x, std::int32_t y) {
    return source.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride) +
           3 * static_cast<std::size_t>(x);
  };
  ForRowBands(pool, height, [&](std::int32_t first, std::int32_t end) {
    StopMeter meter(stop);
    for (std::int32_t y = first; y < end; ++y) {
      meter.Add(width);
      std::uint8_t* row =
          copy.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(copy.stride);
      for (std::int32_t x = 0; x < width; ++x) {
        const RealPoint s = ApplyHomography(map, {x * 1.0, y * 1.0});
        if (!(s.x >= 0.0 && s.y >= 0.0 && s.x <= source.width - 1.0 &&
              s.y <= source.height - 1.0)) {
          continue;
        }
        const auto x0 = static_cast<std::int32_t>(s.x);
        const auto y0 = static_cast<std::int32_t>(s.y);
        const std::int32_t x1 = x0 + 1 < source.width ? x0 + 1 : x0;
        const std::int32_t y1 = y0 + 1 < source.height ? y0 + 1 : y0;
        const double fx = s.x - x0;
        const double fy = s.y - y0;
        for (std::size_t k = 0; k < 3; ++k) {
          const double top = at(x0, y0)[k] * (1 - fx) + at(x1, y0)[k] * fx;
          const double bottom = at(x0, y1)[k] * (1 - fx) + at(x1, y1)[k] * fx;
          row[3 * static_cast<std::size_t>(x) + k] =
              static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
        }
      }
    }
  });
}

}  // namespace

ImageBuffer RectifiedCopy(const ImageBuffer& source, const Homography& map, std::int32_t width,
                          std::int32_t height, WorkPool* pool, const ReadStop* stop) {
  const std::int64_t stride = StrideForWidth(width);
  return Filled(ImageBuffer{AllocatePixels(stride * height), width,
                            static_cast<std::int32_t>(stride), height, 1},
                [&](ImageBuffer& copy) { ResampleInto(source, map, copy, pool, stop); });
}

}  // namespace kelvaro
