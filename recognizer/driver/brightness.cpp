// Brightness estimate of the working raster, with a vector path for the per-row sums.
#include "recognizer/driver/brightness.h"

#include <algorithm>

#include "recognizer/driver/channel_vectors.h"
#include "recognizer/locate/float_conversion.h"

namespace kelvaro {

namespace {

#ifdef KELVARO_CHANNEL_VECTORS
// 32 pixels a step; adds their sum to `sum` and returns how many pixels it did.
__attribute__((target("avx2"))) std::size_t BrightestChannelSumAvx2(const std::uint8_t* row,
                                                                    std::size_t width,
                                                                    std::uint64_t& sum) {
  const avx2::ChannelGather gather = avx2::MakeChannelGather();
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i channel[3];
    avx2::LoadChannels(row + 3 * x, gather, channel);
    const __m256i brightest = _mm256_max_epu8(_mm256_max_epu8(channel[0], channel[1]), channel[2]);
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(brightest, zero));
  }
  alignas(32) std::uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  sum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  return x;
}
#endif

}  // namespace

std::uint64_t BrightestChannelSum(const std::uint8_t* row, std::size_t width) {
  std::uint64_t sum = 0;
  std::size_t x = 0;
#ifdef KELVARO_CHANNEL_VECTORS
  if (__builtin_cpu_supports("avx2")) x = BrightestChannelSumAvx2(row, width, sum);
#endif
  for (const std::uint8_t* p = row + 3 * x; x < width; ++x, p += 3)
    sum += std::max({p[0], p[1], p[2]});
  return sum;
}

std::int32_t EstimateBrightness(const PDF417& object) {
  const ImageBuffer& image = object.image;
  if (image.width < 1 || image.height < 1 || image.pixels == nullptr) return 0;
  // 64 bits: a 32-bit sum overflows above about 8.4 million pixels.
  std::uint64_t sum = 0;
  for (std::int32_t y = 0; y < image.height; ++y) {
    sum += BrightestChannelSum(
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride),
        static_cast<std::size_t>(image.width));
  }
  return MeanBrightness(sum, image.width, image.height);
}

std::int32_t MeanBrightness(std::uint64_t brightestSum, std::int32_t width, std::int32_t height) {
  const double pixelCount = static_cast<double>(width) * static_cast<double>(height);
  return TruncateToInt32(static_cast<double>(brightestSum) / pixelCount);
}

}  // namespace kelvaro
