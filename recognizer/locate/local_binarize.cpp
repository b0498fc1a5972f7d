// The local threshold: the integral image of the grey values, one row at a time, then one
// comparison per pixel; along single rows, running sums of the row.
#include "recognizer/locate/local_binarize.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "recognizer/locate/binarize.h"

namespace kelvaro {

void LocalBinarize(ImageBuffer& image, std::int32_t radius, std::int32_t offset) {
  const std::int32_t width = image.width;
  const std::int32_t height = image.height;
  if (width < 1 || height < 1 || image.pixels == nullptr) return;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> grey(w * h);
  // Unsigned sums wrap, but a box's sum (at most 255 per pixel of a box far smaller than 2^24
  // pixels) is exact modulo 2^32, so the differences below are.
  std::vector<std::uint32_t> sums((w + 1) * (h + 1), 0);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = image.pixels + y * static_cast<std::size_t>(image.stride);
    std::uint32_t rowSum = 0;
    for (std::size_t x = 0; x < w; ++x) {
      const auto g =
          static_cast<std::uint8_t>(GreyValue(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
      grey[y * w + x] = g;
      rowSum += g;
      sums[(y + 1) * (w + 1) + x + 1] = sums[y * (w + 1) + x + 1] + rowSum;
    }
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const auto y0 = static_cast<std::size_t>(std::max(0, y - radius));
    const auto y1 = static_cast<std::size_t>(std::min(height, y + radius + 1));
    std::uint8_t* row =
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    for (std::int32_t x = 0; x < width; ++x) {
      const auto x0 = static_cast<std::size_t>(std::max(0, x - radius));
      const auto x1 = static_cast<std::size_t>(std::min(width, x + radius + 1));
      const std::int64_t sum =
          static_cast<std::uint32_t>(sums[y1 * (w + 1) + x1] - sums[y0 * (w + 1) + x1] -
                                     sums[y1 * (w + 1) + x0] + sums[y0 * (w + 1) + x0]);
      const auto area = static_cast<std::int64_t>((y1 - y0) * (x1 - x0));
      const std::int64_t g = grey[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
      const bool dark = (g + offset) * area <= sum;
      std::memset(row + 3 * static_cast<std::size_t>(x), dark ? 0 : 255, 3);
    }
  }
}

void LocalBinarizeAlongRows(ImageBuffer& image, std::int32_t radius, std::int32_t offset) {
  const std::int32_t width = image.width;
  if (width < 1 || image.height < 1 || image.pixels == nullptr) return;
  const auto w = static_cast<std::size_t>(width);
  std::vector<std::int32_t> grey(w);
  std::vector<std::int32_t> sums(w + 1, 0);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row =
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    for (std::size_t x = 0; x < w; ++x) {
      // The split is relative, so the grey need not be exact: the weights in 1/1024.
      grey[x] = (227 * row[3 * x] + 724 * row[3 * x + 1] + 73 * row[3 * x + 2]) >> 10;
      sums[x + 1] = sums[x] + grey[x];
    }
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t x0 = std::max(0, x - radius);
      const std::int32_t x1 = std::min(width, x + radius + 1);
      const std::int32_t sum =
          sums[static_cast<std::size_t>(x1)] - sums[static_cast<std::size_t>(x0)];
      const bool dark = (grey[static_cast<std::size_t>(x)] + offset) * (x1 - x0) <= sum;
      const std::uint8_t value = dark ? 0 : 255;
      std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      p[0] = p[1] = p[2] = value;
    }
  }
}

}  // namespace kelvaro
