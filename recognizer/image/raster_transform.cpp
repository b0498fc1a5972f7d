// Turned, mirrored and enlarged copies: turning and mirroring copy each pixel once, enlarging
// interpolates from the turned copy in fixed point.
#include "recognizer/image/raster_transform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "recognizer/image/channel_vectors.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/threads/read_stop.h"
#include "recognizer/threads/row_bands.h"

namespace kelvaro {

namespace {

bool Transposed(const RasterTransform& transform) {
  return transform.turn == 90 || transform.turn == 270;
}

// Where point (x, y) of the turned (and mirrored) copy lies in the `width` × `height` source,
// before any enlargement: whole pixels or points between them alike.
template <typename T>
std::array<T, 2> Unturned(const RasterTransform& transform, T width, T height, T x, T y) {
  const T turnedHeight = Transposed(transform) ? width : height;
  if (transform.mirrored) y = turnedHeight - 1 - y;
  switch (transform.turn) {
    case 90:
      return {width - 1 - y, x};
    case 180:
      return {width - 1 - x, height - 1 - y};
    case 270:
      return {y, height - 1 - x};
    default:
      return {x, y};
  }
}

// Source pixel under pixel (x, y) of the turned (and mirrored) copy, before any enlargement.
PixelPoint TurnedToSource(const RasterTransform& transform, std::int32_t width, std::int32_t height,
                          std::int32_t x, std::int32_t y) {
  const std::array<std::int32_t, 2> source = Unturned(transform, width, height, x, y);
  return {source[0], source[1]};
}

RasterTransform Unrotated(RasterTransform transform) {
  transform.angle = 0.0;
  return transform;
}

// Its users write every pixel; only the bytes that pad each row are cleared here.
Raster NewRaster(std::int32_t width, std::int32_t height) {
  Raster raster(width, height);
  const auto used = 3 * static_cast<std::size_t>(width);
  const auto padding = static_cast<std::size_t>(raster.stride()) - used;
  for (std::int32_t y = 0; y < height && padding > 0; ++y) {
    std::memset(raster.Row(y).data() + used, 0, padding);
  }
  return raster;
}

const std::uint8_t* PixelAt(const RasterView& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
         3 * static_cast<std::size_t>(x);
}

void TurnInto(const RasterView& source, const RasterTransform& transform, const RasterView& turned,
              const ReadStop* stop) {
  const std::int32_t width = turned.width;
  const std::int32_t height = turned.height;
  StopMeter meter(stop);
  // Along a row of the copy the source pixel moves by a fixed step: one pixel or one row.
  std::vector<const std::uint8_t*> from(static_cast<std::size_t>(height));
  std::ptrdiff_t advance = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const PixelPoint s0 = TurnedToSource(transform, source.width, source.height, 0, y);
    from[static_cast<std::size_t>(y)] = PixelAt(source, s0.x, s0.y);
    if (y == 0 && width > 1) {
      const PixelPoint s1 = TurnedToSource(transform, source.width, source.height, 1, y);
      advance = PixelAt(source, s1.x, s1.y) - from[0];
    }
  }
  // In tiles, so that a quarter turn's reads down the source's columns stay in the cache.
  constexpr std::int32_t kTile = 32;
  for (std::int32_t ty = 0; ty < height; ty += kTile) {
    const std::int32_t yEnd = std::min(height, ty + kTile);
    for (std::int32_t tx = 0; tx < width; tx += kTile) {
      const std::int32_t xEnd = std::min(width, tx + kTile);
      meter.Add(kTile * kTile);
      for (std::int32_t y = ty; y < yEnd; ++y) {
        std::uint8_t* row =
            turned.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(turned.stride);
        const std::uint8_t* start = from[static_cast<std::size_t>(y)];
        for (std::int32_t x = tx; x < xEnd; ++x) {
          std::memcpy(row + 3 * static_cast<std::size_t>(x), start + x * advance, 3);
        }
      }
    }
  }
}

Raster Turned(const RasterView& source, const RasterTransform& transform, const ReadStop* stop) {
  const bool transposed = Transposed(transform);
  const std::int32_t width = transposed ? source.height : source.width;
  const std::int32_t height = transposed ? source.width : source.height;
  Raster turned = NewRaster(width, height);
  TurnInto(source, transform, turned, stop);
  return turned;
}

// Bilinear enlargement: copy pixel i lies at source position (i + 0.5) / scale - 0.5. Each band
// blends source rows interpolated along x once, for the copy's rows between them.
#if KELVARO_CHANNEL_VECTORS
// Eight bytes at a time of the blend of two rows interpolated along x (in 1/256, so each at most
// 255 · 256), weighted `wy` / 256 toward `bottom`; returns where it stopped.
__attribute__((target("avx2"))) std::size_t BlendRowsAvx2(const std::int32_t* top,
                                                          const std::int32_t* bottom,
                                                          std::int32_t wy, std::uint8_t* out,
                                                          std::size_t bytes) {
  const __m256i upper = _mm256_set1_epi32(256 - wy);
  const __m256i lower = _mm256_set1_epi32(wy);
  const __m256i half = _mm256_set1_epi32(32768);
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    const __m256i sum = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(t, upper), _mm256_mullo_epi32(b, lower)), half);
    avx2::StoreEightBytes(_mm256_srli_epi32(sum, 16), out + i);
  }
  return i;
}
#endif

#if KELVARO_CHANNEL_VECTORS
// A source row interpolated along x, a copy pixel's three channels at once, for the copy
// pixels from 0 whose right source pixel is not the row's last (its next byte, read along, is
// still in the row); returns where it stopped. Each channel's sum is the plain one: integers.
__attribute__((target("avx2"))) std::int32_t InterpolateRowAvx2(
    const std::uint8_t* row, const std::int32_t* lowX, const std::int32_t* weightX,
    std::int32_t width, std::int32_t sourceWidth, std::int32_t* out) {
  const auto channels = [](const std::uint8_t* pixel) {
    std::int32_t bytes = 0;
    std::memcpy(&bytes, pixel, sizeof bytes);
    return bytes;
  };
  std::int32_t x = 0;
  // Never the copy's last pixel: its fourth lane would land past the row.
  for (; x + 1 < width; ++x) {
    const std::int32_t x0 = lowX[static_cast<std::size_t>(x)];
    const std::int32_t wx = weightX[static_cast<std::size_t>(x)];
    const std::int32_t x1 = wx > 0 ? x0 + 1 : x0;
    if (x1 >= sourceWidth - 1) break;
    const __m128i a = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(channels(row + 3 * x0)));
    const __m128i b = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(channels(row + 3 * x1)));
    const __m128i sum = _mm_add_epi32(_mm_mullo_epi32(a, _mm_set1_epi32(256 - wx)),
                                      _mm_mullo_epi32(b, _mm_set1_epi32(wx)));
    // The fourth lane lands on the next pixel's first channel, written after this one.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * static_cast<std::size_t>(x)), sum);
  }
  return x;
}
#endif

void EnlargeInto(const RasterView& source, std::int32_t scale, const RasterView& enlarged,
                 WorkPool* pool, const ReadStop* stop) {
  const std::int32_t width = enlarged.width;
  const std::int32_t height = enlarged.height;
  const auto position = [scale](std::int32_t i, std::int32_t limit, std::int32_t& low,
                                std::int32_t& weight) {
    // Weights in 1/256: (2i + 1 - scale) / (2 scale) without floating point.
    const std::int32_t numerator = 2 * i + 1 - scale;
    std::int32_t base = numerator >= 0 ? numerator / (2 * scale) : -1;
    std::int32_t fraction = numerator - base * 2 * scale;
    if (base < 0) {
      base = 0;
      fraction = 0;
    }
    if (base >= limit - 1) {
      base = limit - 1;
      fraction = 0;
    }
    low = base;
    weight = fraction * 256 / (2 * scale);
  };
  // The columns' source pixels and weights, the same for every row.
  std::vector<std::int32_t> lowX(static_cast<std::size_t>(width));
  std::vector<std::int32_t> weightX(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x) {
    position(x, source.width, lowX[static_cast<std::size_t>(x)],
             weightX[static_cast<std::size_t>(x)]);
  }
  const auto bytes = 3 * static_cast<std::size_t>(width);
#if KELVARO_CHANNEL_VECTORS
  const bool useAvx2 = __builtin_cpu_supports("avx2");
#endif
  ForRowBands(pool, height, [&](std::int32_t first, std::int32_t end) {
    // Source row r interpolated along x, in 1/256: two at a time, the rows a copy row lies between.
    std::array<std::vector<std::int32_t>, 2> along{std::vector<std::int32_t>(bytes),
                                                   std::vector<std::int32_t>(bytes)};
    std::array<std::int32_t, 2> held{-1, -1};
    StopMeter meter(stop);
    const auto interpolated = [&](std::int32_t r) -> const std::int32_t* {
      for (std::size_t h = 0; h < 2; ++h) {
        if (held[h] == r) return along[h].data();
      }
      // The row not wanted by the copy row being made is the older one.
      const std::size_t h = held[0] < held[1] ? 0 : 1;
      held[h] = r;
      std::int32_t* out = along[h].data();
      std::int32_t x = 0;
#if KELVARO_CHANNEL_VECTORS
      if (useAvx2) {
        x = InterpolateRowAvx2(PixelAt(source, 0, r), lowX.data(), weightX.data(), width,
                               source.width, out);
      }
#endif
      for (; x < width; ++x) {
        const std::int32_t x0 = lowX[static_cast<std::size_t>(x)];
        const std::int32_t wx = weightX[static_cast<std::size_t>(x)];
        const std::int32_t x1 = wx > 0 ? x0 + 1 : x0;
        const std::uint8_t* a = PixelAt(source, x0, r);
        const std::uint8_t* b = PixelAt(source, x1, r);
        for (std::size_t k = 0; k < 3; ++k) {
          out[3 * static_cast<std::size_t>(x) + k] = a[k] * (256 - wx) + b[k] * wx;
        }
      }
      return out;
    };
    for (std::int32_t y = first; y < end; ++y) {
      std::int32_t y0 = 0;
      std::int32_t wy = 0;
      position(y, source.height, y0, wy);
      const std::int32_t y1 = wy > 0 ? y0 + 1 : y0;
      const std::int32_t* top = interpolated(y0);
      const std::int32_t* bottom = interpolated(y1);
      std::uint8_t* row =
          enlarged.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(enlarged.stride);
      std::size_t i = 0;
#if KELVARO_CHANNEL_VECTORS
      if (__builtin_cpu_supports("avx2")) i = BlendRowsAvx2(top, bottom, wy, row, bytes);
#endif
      for (; i < bytes; ++i) {
        row[i] = static_cast<std::uint8_t>((top[i] * (256 - wy) + bottom[i] * wy + 32768) >> 16);
      }
      meter.Add(width);
    }
  });
}

Raster Enlarged(const RasterView& source, std::int32_t scale, WorkPool* pool,
                const ReadStop* stop) {
  Raster enlarged = NewRaster(source.width * scale, source.height * scale);
  EnlargeInto(source, scale, enlarged, pool, stop);
  return enlarged;
}

}  // namespace

PixelPoint TransformedSize(std::int32_t width, std::int32_t height,
                           const RasterTransform& transform) {
  if (transform.angle != 0.0) {
    const PixelPoint rotated = RotatedSize(width, height, transform.angle);
    return TransformedSize(rotated.x, rotated.y, Unrotated(transform));
  }
  const bool transposed = Transposed(transform);
  return {(transposed ? height : width) * transform.scale,
          (transposed ? width : height) * transform.scale};
}

Raster TransformedCopy(const RasterView& source, const RasterTransform& transform, WorkPool* pool,
                       const ReadStop* stop) {
  if (transform.angle != 0.0) {
    const Raster rotated = RotatedCopy(source, transform.angle, stop);
    return TransformedCopy(rotated, Unrotated(transform), pool, stop);
  }
  if (transform.scale <= 1 && transform.turn == 0 && !transform.mirrored) {
    return CopyRaster(source, stop);
  }
  if (transform.scale <= 1) return Turned(source, transform, stop);
  if (transform.turn == 0 && !transform.mirrored) {
    return Enlarged(source, transform.scale, pool, stop);
  }
  const Raster turned = Turned(source, transform, stop);
  return Enlarged(turned, transform.scale, pool, stop);
}

RealPoint MapToSource(const RasterTransform& transform, std::int32_t sourceWidth,
                      std::int32_t sourceHeight, RealPoint p) {
  if (transform.angle != 0.0) {
    const PixelPoint rotated = RotatedSize(sourceWidth, sourceHeight, transform.angle);
    return ApplyHomography(RotationToSource(sourceWidth, sourceHeight, transform.angle),
                           MapToSource(Unrotated(transform), rotated.x, rotated.y, p));
  }
  const double scale = transform.scale < 1 ? 1.0 : transform.scale;
  double x = (p.x + 0.5) / scale - 0.5;
  double y = (p.y + 0.5) / scale - 0.5;
  if (transform.rectified) {
    const RealPoint turned = ApplyHomography(transform.homography, p);
    x = turned.x;
    y = turned.y;
  }
  const std::array<double, 2> source = Unturned<double>(transform, sourceWidth, sourceHeight, x, y);
  return {source[0], source[1]};
}

void RefreshCopy(const RasterView& source, WorkingRaster& destination, const ReadStop* stop) {
  Raster copy = destination.Release();
  if (copy.empty() || copy.width() != source.width || copy.stride() != source.stride ||
      copy.height() != source.height) {
    copy = Raster{};
    destination = CopyRaster(source, stop);
    return;
  }
  const auto size =
      static_cast<std::size_t>(static_cast<std::int64_t>(source.stride) * source.height);
  // A megabyte between polls.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (std::size_t done = 0; done < size; done += kChunk) {
    CheckStop(stop);
    std::memcpy(copy.pixels() + done, source.pixels + done, std::min(kChunk, size - done));
  }
  destination = std::move(copy);
}

}  // namespace kelvaro
