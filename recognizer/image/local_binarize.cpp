// The local threshold: the integral image of the grey values, one row at a time, then one
// comparison per pixel; along single rows, running sums of the row.
#include "recognizer/image/local_binarize.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "recognizer/image/binarize.h"

namespace kelvaro {

void LocalBinarize(ImageBuffer& image, std::int32_t radius, std::int32_t offset,
                   const ReadStop* stop) {
  StopMeter meter(stop);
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
    meter.Add(width);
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
    meter.Add(width);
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
  LocalBinarizeAlongRows(image, image, std::span<const std::int32_t>(&radius, 1), offset,
                         [](const ImageBuffer&) {});
}

void LineGrey(const std::uint8_t* row, std::size_t width, std::int32_t* grey) {
  for (std::size_t x = 0; x < width; ++x) {
    // The split is relative, so the grey need not be exact: the weights in 1/1024.
    grey[x] = (227 * row[3 * x] + 724 * row[3 * x + 1] + 73 * row[3 * x + 2]) >> 10;
  }
}

void SplitLine(std::span<const std::int32_t> grey, std::span<const std::uint32_t> sums,
               std::int32_t radius, std::int32_t offset, std::uint8_t* out) {
  const auto width = static_cast<std::int32_t>(grey.size());
  // A window's sum is far below 2^31, so its difference modulo 2^32 is exact.
  const auto window = [&sums](std::int32_t x0, std::int32_t x1) {
    return static_cast<std::int32_t>(sums[static_cast<std::size_t>(x1)] -
                                     sums[static_cast<std::size_t>(x0)]);
  };
  const auto put = [&](std::int32_t x, std::int32_t x0, std::int32_t x1) {
    const std::int32_t sum = window(x0, x1);
    const bool dark = (grey[static_cast<std::size_t>(x)] + offset) * (x1 - x0) <= sum;
    std::uint8_t* p = out + 3 * static_cast<std::size_t>(x);
    p[0] = p[1] = p[2] = dark ? 0 : 255;
  };
  // Away from the ends the window is whole, so its bounds need no clipping.
  const std::int32_t interiorBegin = std::min(width, radius);
  const std::int32_t interiorEnd = std::max(interiorBegin, width - radius - 1);
  for (std::int32_t x = 0; x < interiorBegin; ++x) {
    put(x, 0, std::min(width, x + radius + 1));
  }
  const std::int32_t span = 2 * radius + 1;
  for (std::int32_t x = interiorBegin; x < interiorEnd; ++x) {
    const std::int32_t sum = window(x - radius, x + radius + 1);
    const bool dark = (grey[static_cast<std::size_t>(x)] + offset) * span <= sum;
    std::uint8_t* p = out + 3 * static_cast<std::size_t>(x);
    p[0] = p[1] = p[2] = dark ? 0 : 255;
  }
  for (std::int32_t x = interiorEnd; x < width; ++x) {
    put(x, std::max(0, x - radius), std::min(width, x + radius + 1));
  }
}

}  // namespace kelvaro
