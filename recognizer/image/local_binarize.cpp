// The local threshold: the integral image of the grey values, one row at a time, then one
// comparison per pixel; along single rows, running sums of the row.
#include "recognizer/image/local_binarize.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/channel_vectors.h"

namespace kelvaro {

namespace {

// Row y of the split: `top` and `bottom` are the integral image's rows y0 and y1 (w + 1 sums
// each, modulo 2^32), `grey` the row's grey values; out gets three bytes a pixel.
void SplitRowScalar(const std::uint32_t* top, const std::uint32_t* bottom, const std::uint8_t* grey,
                    std::int32_t from, std::int32_t to, std::int32_t width, std::int32_t radius,
                    std::int32_t offset, std::int64_t rows, std::uint8_t* out) {
  for (std::int32_t x = from; x < to; ++x) {
    const auto x0 = static_cast<std::size_t>(std::max(0, x - radius));
    const auto x1 = static_cast<std::size_t>(std::min(width, x + radius + 1));
    const std::int64_t sum =
        static_cast<std::uint32_t>(bottom[x1] - top[x1] - bottom[x0] + top[x0]);
    const std::int64_t area = rows * static_cast<std::int64_t>(x1 - x0);
    const std::int64_t g = grey[x];
    const bool dark = (g + offset) * area <= sum;
    std::memset(out + 3 * static_cast<std::size_t>(x), dark ? 0 : 255, 3);
  }
}

#if KELVARO_CHANNEL_VECTORS
#define KELVARO_LOCAL_SPLIT_AVX2 1

// The 24 bytes of eight pixels whose bit i says pixel i is light.
using EightPixels = std::array<std::uint8_t, 24>;

constexpr std::array<EightPixels, 256> MakeEightPixels() {
  std::array<EightPixels, 256> table{};
  for (std::size_t bits = 0; bits < table.size(); ++bits) {
    for (std::size_t i = 0; i < 24; ++i) table[bits][i] = (bits >> (i / 3) & 1) != 0 ? 255 : 0;
  }
  return table;
}

constexpr std::array<EightPixels, 256> kEightPixels = MakeEightPixels();

__attribute__((target("avx2"))) inline __m256i Load8(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels a step of the columns whose square lies whole in the row, where every product
// and sum fits in 31 bits (the caller checks `area`); returns where it stopped.
__attribute__((target("avx2"))) std::int32_t SplitInteriorAvx2(
    const std::uint32_t* top, const std::uint32_t* bottom, const std::uint8_t* grey,
    std::int32_t from, std::int32_t to, std::int32_t radius, std::int32_t offset, std::int32_t area,
    std::uint8_t* out) {
  const __m256i shift = _mm256_set1_epi32(offset);
  const __m256i areas = _mm256_set1_epi32(area);
  std::int32_t x = from;
  for (; x + 8 <= to; x += 8) {
    const auto right = static_cast<std::size_t>(x + radius + 1);
    const auto left = static_cast<std::size_t>(x - radius);
    // Wrapping 32-bit arithmetic, as the unsigned sums take it.
    const __m256i sum =
        _mm256_add_epi32(_mm256_sub_epi32(Load8(bottom + right), Load8(top + right)),
                         _mm256_sub_epi32(Load8(top + left), Load8(bottom + left)));
    std::uint64_t eight = 0;
    std::memcpy(&eight, grey + x, sizeof eight);
    const __m256i g = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    const __m256i scaled = _mm256_mullo_epi32(_mm256_add_epi32(g, shift), areas);
    const __m256i light = _mm256_cmpgt_epi32(scaled, sum);
    const auto bits = static_cast<std::size_t>(_mm256_movemask_ps(_mm256_castsi256_ps(light)));
    std::memcpy(out + 3 * static_cast<std::size_t>(x), kEightPixels[bits].data(), 24);
  }
  return x;
}
#endif

}  // namespace

void LocalBinarize(const RasterView& image, std::int32_t radius, std::int32_t offset,
                   const ReadStop* stop) {
  StopMeter meter(stop);
  const std::int32_t width = image.width;
  const std::int32_t height = image.height;
  if (width < 1 || height < 1 || image.pixels == nullptr) return;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Every entry is written before it is read: only the integral image's first row and column
  // need clearing.
  const auto grey = std::make_unique_for_overwrite<std::uint8_t[]>(w * h);
  // Unsigned sums wrap, but a box's sum (at most 255 per pixel of a box far smaller than 2^24
  // pixels) is exact modulo 2^32, so the differences below are.
  const auto sums = std::make_unique_for_overwrite<std::uint32_t[]>((w + 1) * (h + 1));
  std::fill(sums.get(), sums.get() + w + 1, 0U);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = image.pixels + y * static_cast<std::size_t>(image.stride);
    std::uint8_t* greyRow = grey.get() + y * w;
    meter.Add(width);
    GreyRow(row, w, greyRow);
    const std::uint32_t* above = sums.get() + y * (w + 1);
    std::uint32_t* sumRow = sums.get() + (y + 1) * (w + 1);
    sumRow[0] = 0;
    std::uint32_t rowSum = 0;
    for (std::size_t x = 0; x < w; ++x) {
      rowSum += greyRow[x];
      sumRow[x + 1] = above[x + 1] + rowSum;
    }
  }
  // The columns whose square is not clipped left or right.
  const std::int32_t interiorBegin = std::min(width, std::max(0, radius));
  const std::int32_t interiorEnd = std::max(interiorBegin, width - std::max(0, radius));
#ifdef KELVARO_LOCAL_SPLIT_AVX2
  const bool useAvx2 = __builtin_cpu_supports("avx2");
#endif
  for (std::int32_t y = 0; y < height; ++y) {
    const auto y0 = static_cast<std::size_t>(std::max(0, y - radius));
    const auto y1 = static_cast<std::size_t>(std::min(height, y + radius + 1));
    const std::uint32_t* top = sums.get() + y0 * (w + 1);
    const std::uint32_t* bottom = sums.get() + y1 * (w + 1);
    const std::uint8_t* greyRow = grey.get() + static_cast<std::size_t>(y) * w;
    const auto rows = static_cast<std::int64_t>(y1 - y0);
    std::uint8_t* row =
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    meter.Add(width);
    std::int32_t x = interiorBegin;
#ifdef KELVARO_LOCAL_SPLIT_AVX2
    // In 32 bits when the largest product and the largest sum stay below 2^31.
    const std::int64_t area = rows * (2 * static_cast<std::int64_t>(radius) + 1);
    const std::int64_t largest = area * (255 + std::abs(static_cast<std::int64_t>(offset)));
    if (useAvx2 && radius >= 0 && largest < (std::int64_t{1} << 31)) {
      x = SplitInteriorAvx2(top, bottom, greyRow, interiorBegin, interiorEnd, radius, offset,
                            static_cast<std::int32_t>(area), row);
    }
#endif
    SplitRowScalar(top, bottom, greyRow, 0, interiorBegin, width, radius, offset, rows, row);
    SplitRowScalar(top, bottom, greyRow, x, width, width, radius, offset, rows, row);
  }
}

void LocalBinarizeAlongRows(const RasterView& image, std::int32_t radius, std::int32_t offset) {
  LocalBinarizeAlongRows(image, image, std::span<const std::int32_t>(&radius, 1), offset,
                         [](const RasterView&) {});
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
