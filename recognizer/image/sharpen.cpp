// The sharpening's box mean, separably: sums along each row, kept in a ring, then a running sum
// of them down each column, with the edge pixels repeated; the three channels side by side. A band
// of rows starts its sums afresh, as integers, so its rows come out as the whole's would.
#include "recognizer/image/sharpen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "recognizer/image/channel_vectors.h"
#include "recognizer/threads/row_bands.h"

namespace kelvaro {

namespace {

// The box mean's division by the area as a multiplication and a shift, for sums of up to 255 a
// pixel; checked for every such sum when compiled.
template <std::int32_t Radius>
struct BoxDivision {
  static constexpr std::int32_t kArea = (2 * Radius + 1) * (2 * Radius + 1);
  static constexpr int kShift = 20;
  static constexpr std::uint32_t kFactor = (1u << kShift) / kArea + 1;
  static constexpr bool Exact() {
    for (std::uint32_t sum = 0; sum <= 255u * kArea; ++sum) {
      if ((sum * kFactor) >> kShift != sum / kArea) return false;
    }
    return true;
  }
};
static_assert(BoxDivision<1>::Exact() && BoxDivision<2>::Exact());

#if KELVARO_CHANNEL_VECTORS
// Eight bytes' sums along a row at a time, for bytes i in [begin, end) whose window lies inside
// the row; returns where it stopped.
template <std::int32_t Radius>
__attribute__((target("avx2"))) std::ptrdiff_t RowSumsAvx2(const std::uint8_t* row,
                                                           std::int32_t* out, std::ptrdiff_t begin,
                                                           std::ptrdiff_t end) {
  std::ptrdiff_t i = begin;
  for (; i + 8 <= end; i += 8) {
    __m256i sum = _mm256_setzero_si256();
    for (std::ptrdiff_t d = -3 * Radius; d <= 3 * Radius; d += 3) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i + d));
      sum = _mm256_add_epi32(sum, _mm256_cvtepu8_epi32(bytes));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), sum);
  }
  return i;
}

// Eight output bytes at a time: each pushed from its window's mean by as much as it differs,
// clamped; returns where it stopped.
template <std::int32_t Radius>
__attribute__((target("avx2"))) std::size_t PushedBytesAvx2(const std::uint8_t* in,
                                                            const std::int32_t* column,
                                                            std::uint8_t* out, std::size_t bytes) {
  using Division = BoxDivision<Radius>;
  const __m256i factor = _mm256_set1_epi32(static_cast<std::int32_t>(Division::kFactor));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i white = _mm256_set1_epi32(255);
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const __m256i v =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
    const __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i));
    const __m256i mean = _mm256_srli_epi32(_mm256_mullo_epi32(sums, factor), Division::kShift);
    const __m256i pushed = _mm256_sub_epi32(_mm256_add_epi32(v, v), mean);
    avx2::StoreEightBytes(_mm256_min_epi32(_mm256_max_epi32(pushed, zero), white), out + i);
  }
  return i;
}

// The column sums moved down a row, eight at a time: `added` in, `removed` out; returns where it
// stopped.
__attribute__((target("avx2"))) std::size_t MoveColumnsAvx2(std::int32_t* column,
                                                            const std::int32_t* added,
                                                            const std::int32_t* removed,
                                                            std::size_t bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const auto at = [](const std::int32_t* p) { return reinterpret_cast<const __m256i*>(p); };
    const __m256i moved = _mm256_add_epi32(
        _mm256_loadu_si256(at(column + i)),
        _mm256_sub_epi32(_mm256_loadu_si256(at(added + i)), _mm256_loadu_si256(at(removed + i))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + i), moved);
  }
  return i;
}

#endif

// `Radius` fixed at compile time lets the mean's division become a multiplication; 0 takes
// `radius` as it comes.
template <std::int32_t Radius>
void Sharpen(const RasterView& source, const RasterView& copy, std::int32_t radius,
             std::int32_t first, std::int32_t end, StopMeter& meter) {
  if constexpr (Radius > 0) radius = Radius;
#if KELVARO_CHANNEL_VECTORS
  const bool avx2 = Radius > 0 && __builtin_cpu_supports("avx2");
#endif
  const std::int32_t width = source.width;
  const std::int32_t height = source.height;
  const auto bytes = 3 * static_cast<std::size_t>(width);
  const std::int32_t side = 2 * radius + 1;
  const std::int32_t area = Radius > 0 ? (2 * Radius + 1) * (2 * Radius + 1) : side * side;
  const auto rowOf = [](const RasterView& raster, std::int32_t y) {
    return raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
  };
  // Row sums of source row r live in slot r mod (side + 1): the side rows of one output row and
  // the one that enters next.
  const std::int32_t slots = side + 1;
  std::vector<std::int32_t> ring(static_cast<std::size_t>(slots) * bytes);
  const auto slot = [&](std::int32_t r) {
    return ring.data() + static_cast<std::size_t>(r % slots) * bytes;
  };
  const auto sumRow = [&](std::int32_t r) {
    const std::uint8_t* row = rowOf(source, r);
    std::int32_t* out = slot(r);
    const auto clipped = [&](std::int32_t x) {
      for (std::size_t k = 0; k < 3; ++k) {
        std::int32_t sum = 0;
        for (std::int32_t dx = -radius; dx <= radius; ++dx) {
          sum += row[3 * static_cast<std::size_t>(std::clamp(x + dx, 0, width - 1)) + k];
        }
        out[3 * static_cast<std::size_t>(x) + k] = sum;
      }
    };
    const std::int32_t interiorBegin = std::min(width, radius);
    const std::int32_t interiorEnd = std::max(interiorBegin, width - radius);
    for (std::int32_t x = 0; x < interiorBegin; ++x) clipped(x);
    const auto reach = static_cast<std::ptrdiff_t>(3 * radius);
    auto i = static_cast<std::ptrdiff_t>(3 * interiorBegin);
#if KELVARO_CHANNEL_VECTORS
    if constexpr (Radius > 0) {
      if (avx2) i = RowSumsAvx2<Radius>(row, out, i, static_cast<std::ptrdiff_t>(3 * interiorEnd));
    }
#endif
    for (; i < static_cast<std::ptrdiff_t>(3 * interiorEnd); ++i) {
      std::int32_t sum = 0;
      for (std::ptrdiff_t d = -reach; d <= reach; d += 3) sum += row[i + d];
      out[i] = sum;
    }
    for (std::int32_t x = interiorEnd; x < width; ++x) clipped(x);
  };
  // The window's sum down each byte column, moved one row at a time: the row leaving is taken
  // off, the row entering added (the edge rows repeated).
  const std::int32_t lowest = std::max(first - radius, 0);
  const std::int32_t highest = std::min(height - 1, first + radius);
  for (std::int32_t r = lowest; r <= highest; ++r) sumRow(r);
  std::vector<std::int32_t> column(bytes, 0);
  for (std::int32_t dy = -radius; dy <= radius; ++dy) {
    const std::int32_t* row = slot(std::clamp(first + dy, 0, height - 1));
    for (std::size_t i = 0; i < bytes; ++i) column[i] += row[i];
  }
  for (std::int32_t y = first; y < end; ++y) {
    meter.Add(side * width);
    const std::uint8_t* in = rowOf(source, y);
    std::uint8_t* out = rowOf(copy, y);
    std::size_t b = 0;
#if KELVARO_CHANNEL_VECTORS
    if constexpr (Radius > 0) {
      if (avx2) b = PushedBytesAvx2<Radius>(in, column.data(), out, bytes);
    }
#endif
    for (; b < bytes; ++b) {
      const std::int32_t v = in[b];
      out[b] = static_cast<std::uint8_t>(std::clamp(v + (v - column[b] / area), 0, 255));
    }
    if (y + 1 == end) break;
    const std::int32_t entering = y + radius + 1;
    if (entering <= height - 1) sumRow(entering);
    const std::int32_t* added = slot(std::min(entering, height - 1));
    const std::int32_t* removed = slot(std::max(y - radius, 0));
    std::size_t i = 0;
#if KELVARO_CHANNEL_VECTORS
    if (avx2) i = MoveColumnsAvx2(column.data(), added, removed, bytes);
#endif
    for (; i < bytes; ++i) column[i] += added[i] - removed[i];
  }
}

}  // namespace

Raster SharpenedCopy(const RasterView& source, std::int32_t radius, WorkPool* pool,
                     const ReadStop* stop) {
  const std::int32_t width = source.width;
  const std::int32_t height = source.height;
  Raster copy(width, height);
  if (width < 1 || height < 1) return copy;
  // Every pixel byte is written below: only the bytes that pad each row are cleared.
  const auto used = 3 * static_cast<std::size_t>(width);
  const auto padding = static_cast<std::size_t>(copy.stride()) - used;
  for (std::int32_t y = 0; y < height && padding > 0; ++y) {
    std::memset(copy.Row(y).data() + used, 0, padding);
  }
  const RasterView& sharpened = copy;
  ForRowBands(pool, height, [&](std::int32_t first, std::int32_t end) {
    StopMeter meter(stop);
    switch (radius) {
      case 1:
        Sharpen<1>(source, sharpened, radius, first, end, meter);
        break;
      case 2:
        Sharpen<2>(source, sharpened, radius, first, end, meter);
        break;
      default:
        Sharpen<0>(source, sharpened, radius, first, end, meter);
        break;
    }
  });
  return copy;
}

}  // namespace kelvaro
