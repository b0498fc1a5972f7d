// The eight unknowns of the plane map from four point pairs, by elimination with pivoting, and
// the bilinear resampling through it.
#include "recognizer/image/outline_rectify.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "recognizer/image/channel_vectors.h"
#include "recognizer/threads/read_stop.h"
#include "recognizer/threads/row_bands.h"

namespace kelvaro {

// Computes a projective map from four corner pairs and uses such a map to draw an upright copy of
// a slanted region. The copy is made backwards: each of its pixels asks where it lies in the
// source, so the map passed in must lead from copy to source. The copy is first filled with white,
// then its rows are split into bands. In each row a vector loop may take pixels in fours, and the
// plain per-pixel path finishes the rest. A change to the arithmetic of one path must be made in
// the other too, or the bytes would depend on the CPU.
bool HomographyBetween(const std::array<RealPoint, 4>& from, const std::array<RealPoint, 4>& to,
                       Homography& map) {
  // Multiplying out the denominator with m8 fixed at 1 makes each pair two linear equations:
  // columns 0 to 7 weigh m0 to m7, column 8 is the right side. For x = 1, y = 0, u = 3 the first
  // row reads m0 + m2 - 3 m6 = 3.
  std::array<std::array<double, 9>, 8> rows{};
  for (std::size_t i = 0; i < 4; ++i) {
    const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
    rows[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    rows[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
  }
  for (std::size_t c = 0; c < 8; ++c) {
    std::size_t pivot = c;
    // Without the row exchange a corner at x = 0 in the first pair would already put a zero on the
    // diagonal and be divided by.
    for (std::size_t r = c + 1; r < 8; ++r) {
      if (std::fabs(rows[r][c]) > std::fabs(rows[pivot][c])) pivot = r;
    }
    // An absolute bound, not scaled to the coordinates. `map` is still untouched here, so on false
    // the caller keeps its old contents.
    if (std::fabs(rows[pivot][c]) < 1e-9) return false;
    std::swap(rows[c], rows[pivot]);
    // Clears the column above the diagonal as well as below it, so no back substitution is needed
    // and each unknown is one division at the end.
    for (std::size_t r = 0; r < 8; ++r) {
      if (r == c) continue;
      const double factor = rows[r][c] / rows[c][c];
      // Starting at c is enough: the pivot row's earlier columns were cleared in previous rounds.
      for (std::size_t k = c; k < 9; ++k) rows[r][k] -= factor * rows[c][k];
    }
  }
  for (std::size_t c = 0; c < 8; ++c) map[c] = rows[c][8] / rows[c][c];
  map[8] = 1.0;
  return true;
}

RealPoint ApplyHomography(const Homography& m, RealPoint p) {
  const double w = m[6] * p.x + m[7] * p.y + m[8];
  // A point sent to infinity gets a negative position, which ResamplePixel rejects like any other
  // outside the source.
  if (w == 0.0) return {-1.0, -1.0};
  return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

namespace {

const std::uint8_t* PixelAt(const RasterView& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
         3 * static_cast<std::size_t>(x);
}

// Pixel `x` of a copy row from source point `s`, left as it is when `s` falls outside.
void ResamplePixel(const RasterView& source, RealPoint s, std::uint8_t* out) {
  // Written as a negated conjunction so that a NaN, which fails every comparison, also returns.
  // Past this test the casts below round down, as neither coordinate is negative.
  if (!(s.x >= 0.0 && s.y >= 0.0 && s.x <= source.width - 1.0 && s.y <= source.height - 1.0)) {
    return;
  }
  const auto x0 = static_cast<std::int32_t>(s.x);
  const auto y0 = static_cast<std::int32_t>(s.y);
  // At the last column s.x is exactly width - 1, so fx is 0 and the repeated pixel only keeps the
  // read inside the row; y1 does the same for the last row.
  const std::int32_t x1 = x0 + 1 < source.width ? x0 + 1 : x0;
  const std::int32_t y1 = y0 + 1 < source.height ? y0 + 1 : y0;
  const double fx = s.x - x0;
  const double fy = s.y - y0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double top = PixelAt(source, x0, y0)[k] * (1 - fx) + PixelAt(source, x1, y0)[k] * fx;
    const double bottom = PixelAt(source, x0, y1)[k] * (1 - fx) + PixelAt(source, x1, y1)[k] * fx;
    // Adding 0.5 makes the truncation round to nearest: with top 100, bottom 103 and fy 0.5, 101.5
    // becomes 102.
    out[k] = static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
  }
}

#if KELVARO_CHANNEL_VECTORS
// The three channels of a pixel as doubles (the fourth lane 0).
__attribute__((target("avx2"))) inline __m256d ChannelsOf(const std::uint8_t* pixel) {
  // Put together in a register: a three-byte copy through memory stalls the load after it.
  const std::uint32_t bytes = pixel[0] | static_cast<std::uint32_t>(pixel[1]) << 8 |
                              static_cast<std::uint32_t>(pixel[2]) << 16;
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes))));
}

// Four pixels of row `y` at a time: the map's sums and quotients for four x at once, then each
// pixel's three channels at once, every operation the one the plain pixel does, in its order
// (no fused multiply-add), so the bytes are the same. Returns where it stopped.
__attribute__((target("avx2"))) std::int32_t ResampleRowAvx2(const RasterView& source,
                                                             const Homography& m, std::int32_t y,
                                                             std::int32_t width,
                                                             std::uint8_t* row) {
  const double yd = y * 1.0;
  // The products with y are constant along the row; adding them second keeps the summing order of
  // ApplyHomography.
  const __m256d xRow = _mm256_set1_pd(m[1] * yd);
  const __m256d yRow = _mm256_set1_pd(m[4] * yd);
  const __m256d wRow = _mm256_set1_pd(m[7] * yd);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d right = _mm256_set1_pd(source.width - 1.0);
  const __m256d bottomEdge = _mm256_set1_pd(source.height - 1.0);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5);
  std::int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m256d xs = _mm256_setr_pd(x * 1.0, (x + 1) * 1.0, (x + 2) * 1.0, (x + 3) * 1.0);
    const __m256d w = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m[6]), xs), wRow),
                                    _mm256_set1_pd(m[8]));
    const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m[0]), xs), xRow),
                                    _mm256_set1_pd(m[2]));
    const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m[3]), xs), yRow),
                                    _mm256_set1_pd(m[5]));
    const __m256d sx = _mm256_div_pd(u, w);
    const __m256d sy = _mm256_div_pd(v, w);
    // Ordered comparisons: a NaN, or the infinity of w = 0, falls outside as in the plain map.
    __m256d inside = _mm256_cmp_pd(sx, zero, _CMP_GE_OQ);
    inside = _mm256_and_pd(inside, _mm256_cmp_pd(sy, zero, _CMP_GE_OQ));
    inside = _mm256_and_pd(inside, _mm256_cmp_pd(sx, right, _CMP_LE_OQ));
    inside = _mm256_and_pd(inside, _mm256_cmp_pd(sy, bottomEdge, _CMP_LE_OQ));
    const int insideLanes = _mm256_movemask_pd(inside);
    // Nothing to draw for these four, which keep the white fill.
    if (insideLanes == 0) continue;
    alignas(32) double lanesX[4];
    alignas(32) double lanesY[4];
    _mm256_store_pd(lanesX, sx);
    _mm256_store_pd(lanesY, sy);
    for (std::int32_t lane = 0; lane < 4; ++lane) {
      // Must come before the casts: converting a NaN or an out-of-range double to an integer is
      // undefined, and the reads would leave the source.
      if ((insideLanes >> lane & 1) == 0) continue;
      const double px = lanesX[lane];
      const double py = lanesY[lane];
      const auto x0 = static_cast<std::int32_t>(px);
      const auto y0 = static_cast<std::int32_t>(py);
      const std::int32_t x1 = x0 + 1 < source.width ? x0 + 1 : x0;
      const std::int32_t y1 = y0 + 1 < source.height ? y0 + 1 : y0;
      const __m256d fx = _mm256_set1_pd(px - x0);
      const __m256d fy = _mm256_set1_pd(py - y0);
      const __m256d restX = _mm256_sub_pd(one, fx);
      const __m256d top = _mm256_add_pd(_mm256_mul_pd(ChannelsOf(PixelAt(source, x0, y0)), restX),
                                        _mm256_mul_pd(ChannelsOf(PixelAt(source, x1, y0)), fx));
      const __m256d low = _mm256_add_pd(_mm256_mul_pd(ChannelsOf(PixelAt(source, x0, y1)), restX),
                                        _mm256_mul_pd(ChannelsOf(PixelAt(source, x1, y1)), fx));
      const __m256d value = _mm256_add_pd(
          _mm256_add_pd(_mm256_mul_pd(top, _mm256_sub_pd(one, fy)), _mm256_mul_pd(low, fy)), half);
      // Each value lies in 0.5 … 255.5 + a rounding: its truncation is the byte.
      const __m128i bytes = _mm_shuffle_epi8(
          _mm256_cvttpd_epi32(value),
          _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
      const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
      // Copies three bytes, not four, so the next pixel's first channel, or whatever follows the
      // row's last pixel, is not overwritten.
      std::memcpy(row + 3 * static_cast<std::size_t>(x + lane), &packed, 3);
    }
  }
  return x;
}
#endif

void ResampleInto(const RasterView& source, const Homography& map, const RasterView& copy,
                  WorkPool* pool, const ReadStop* stop) {
  const std::int32_t width = copy.width;
  const std::int32_t height = copy.height;
  const std::int64_t stride = copy.stride;
  // Has to precede the resampling, which skips pixels that fall outside the source; a new Raster's
  // memory is uninitialised. The bytes padding each row become 255 too.
  std::memset(copy.pixels, 255, static_cast<std::size_t>(stride * height));
#if KELVARO_CHANNEL_VECTORS
  const bool useAvx2 = __builtin_cpu_supports("avx2");
#endif
  // A band writes only its own rows and just reads the source and the map, so bands need no
  // locking among themselves. The stop meter is likewise one per band.
  ForRowBands(pool, height, [&](std::int32_t first, std::int32_t end) {
    StopMeter meter(stop);
    for (std::int32_t y = first; y < end; ++y) {
      meter.Add(width);
      std::uint8_t* row =
          copy.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(copy.stride);
      std::int32_t x = 0;
#if KELVARO_CHANNEL_VECTORS
      if (useAvx2) x = ResampleRowAvx2(source, map, y, width, row);
#endif
      // Takes up where the vector loop stopped, at most three pixels from the end, or does the
      // whole row when that loop did not run.
      for (; x < width; ++x) {
        ResamplePixel(source, ApplyHomography(map, {x * 1.0, y * 1.0}),
                      row + 3 * static_cast<std::size_t>(x));
      }
    }
  });
}

}  // namespace

Raster RectifiedCopy(const RasterView& source, const Homography& map, std::int32_t width,
                     std::int32_t height, WorkPool* pool, const ReadStop* stop) {
  Raster copy(width, height);
  ResampleInto(source, map, copy, pool, stop);
  return copy;
}

}  // namespace kelvaro
