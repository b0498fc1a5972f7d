// The sharpening's box mean, separably: running sums along each row, then down each column, with
// the edge pixels repeated.
#include "recognizer/driver/sharpen.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelvaro {

ImageBuffer SharpenedCopy(const ImageBuffer& source, std::int32_t radius) {
  const std::int32_t width = source.width;
  const std::int32_t height = source.height;
  const std::int64_t stride = StrideForWidth(width);
  ImageBuffer copy{AllocatePixels(stride * height), width, static_cast<std::int32_t>(stride),
                   height, 1};
  std::memset(copy.pixels, 0, static_cast<std::size_t>(stride * height));
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::int32_t side = 2 * radius + 1;
  const std::int32_t area = side * side;
  const auto at = [](const ImageBuffer& raster, std::int32_t x, std::int32_t y) {
    return raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
           3 * static_cast<std::size_t>(x);
  };
  std::vector<std::int32_t> across(w * h);
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        std::int32_t sum = 0;
        for (std::int32_t dx = -radius; dx <= radius; ++dx) {
          sum += at(source, std::clamp(x + dx, 0, width - 1), y)[k];
        }
        across[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = sum;
      }
    }
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        std::int32_t sum = 0;
        for (std::int32_t dy = -radius; dy <= radius; ++dy) {
          sum += across[static_cast<std::size_t>(std::clamp(y + dy, 0, height - 1)) * w +
                        static_cast<std::size_t>(x)];
        }
        const std::int32_t v = at(source, x, y)[k];
        at(copy, x, y)[k] = static_cast<std::uint8_t>(std::clamp(v + (v - sum / area), 0, 255));
      }
    }
  }
  return copy;
}

}  // namespace kelvaro
