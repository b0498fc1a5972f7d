// Brightness estimate of the working raster, with a vector path for the per-row sums.
#include "recognizer/image/brightness.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "recognizer/image/float_conversion.h"

namespace kelvaro {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVARO_BRIGHTNESS_AVX2 1

// Byte j of vector k of a 96-byte block starts a pixel when (32k + j) mod 3 is 0.
constexpr std::array<std::uint8_t, 32> PixelStartMask(std::size_t k) {
  std::array<std::uint8_t, 32> mask{};
  for (std::size_t j = 0; j < 32; ++j) mask[j] = (32 * k + j) % 3 == 0 ? 0xFF : 0;
  return mask;
}

constexpr std::array<std::array<std::uint8_t, 32>, 3> kPixelStartMasks{
    PixelStartMask(0), PixelStartMask(1), PixelStartMask(2)};

__attribute__((target("avx2"))) inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 32 pixels a step; adds their sum to `sum` and returns how many pixels it did. The largest of
// bytes j, j + 1 and j + 2 is the pixel's largest where byte j starts a pixel; the three vectors
// of a block keep their pixel starts at different bytes, so one sum takes all three.
__attribute__((target("avx2"))) std::size_t BrightestChannelSumAvx2(const std::uint8_t* row,
                                                                    std::size_t width,
                                                                    std::uint64_t& sum) {
  __m256i masks[3];
  for (std::size_t k = 0; k < 3; ++k) masks[k] = Load(kPixelStartMasks[k].data());
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;
  std::size_t x = 0;
  // The loads reach two bytes past the block: stop a pixel early.
  for (; x + 33 <= width; x += 32) {
    const std::uint8_t* p = row + 3 * x;
    __m256i starts = zero;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint8_t* q = p + 32 * k;
      const __m256i largest = _mm256_max_epu8(Load(q), _mm256_max_epu8(Load(q + 1), Load(q + 2)));
      starts = _mm256_or_si256(starts, _mm256_and_si256(largest, masks[k]));
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(starts, zero));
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
#ifdef KELVARO_BRIGHTNESS_AVX2
  if (__builtin_cpu_supports("avx2")) x = BrightestChannelSumAvx2(row, width, sum);
#endif
  for (const std::uint8_t* p = row + 3 * x; x < width; ++x, p += 3)
    sum += std::max({p[0], p[1], p[2]});
  return sum;
}

std::int32_t EstimateBrightness(const ImageBuffer& image) {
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
