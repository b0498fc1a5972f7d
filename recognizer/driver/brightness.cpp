// Brightness estimate of the working raster.
#include "recognizer/driver/brightness.h"

#include <algorithm>

#include "recognizer/locate/float_conversion.h"

namespace kelvaro {

std::int32_t EstimateBrightness(const PDF417& object) {
  const ImageBuffer& image = object.image;
  if (image.width < 1 || image.height < 1 || image.pixels == nullptr) return 0;
  // 64 bits: a 32-bit sum overflows above about 8.4 million pixels.
  std::int64_t sum = 0;
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* p =
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    std::int64_t rowSum = 0;
    for (std::int32_t x = 0; x < image.width; ++x, p += 3) rowSum += std::max({p[0], p[1], p[2]});
    sum += rowSum;
  }
  const double pixelCount = static_cast<double>(image.width) * static_cast<double>(image.height);
  return TruncateToInt32(static_cast<double>(sum) / pixelCount);
}

}  // namespace kelvaro
