// A local threshold for unevenly lit pictures: each pixel against the mean grey of the square
// around it, from an integral image, so that a gradient or a shadow leaves no global split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recognizer/image/raster.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// The square's radius at scale 1 and the offset below its mean that the search's local copies use.
inline constexpr std::int32_t kLocalRadius = 20;
inline constexpr std::int32_t kLocalOffset = 8;

// Every pixel of `image` becomes 0,0,0 when its grey value is at least `offset` below the mean
// grey of the (2 `radius` + 1)² square around it (clipped at the edges), else 255,255,255. A pass
// at any threshold from 1 to 253 then leaves the raster as it is. `stop` is polled as the rows
// go by. Throws std::bad_alloc.
void LocalBinarize(const RasterView& image, std::int32_t radius, std::int32_t offset,
                   const ReadStop* stop = nullptr);

// The same along each row alone: each pixel against the mean of the 2 `radius` + 1 pixels of
// its row around it. For rasters whose rows are scan lines sampled across a picture.
void LocalBinarizeAlongRows(const RasterView& image, std::int32_t radius, std::int32_t offset);

// The grey values of one row of 24-bit pixels, for the split along rows.
void LineGrey(const std::uint8_t* row, std::size_t width, std::int32_t* grey);
// One row split along itself: `sums` are the running sums of `grey` (one more entry, 0 first),
// modulo 2^32 on a row long enough to wrap them.
void SplitLine(std::span<const std::int32_t> grey, std::span<const std::uint32_t> sums,
               std::int32_t radius, std::int32_t offset, std::uint8_t* out);

// The split along rows of `source` at each of `radii` in turn, written into `target` (the same
// size; it may be `source` itself when there is one radius) and handed to `done` after each.
// `stop` is polled as the rows go by.
template <typename Done>
void LocalBinarizeAlongRows(const RasterView& source, const RasterView& target,
                            std::span<const std::int32_t> radii, std::int32_t offset, Done done,
                            const ReadStop* stop = nullptr) {
  StopMeter meter(stop);
  const std::int32_t width = source.width;
  if (width < 1 || source.height < 1 || source.pixels == nullptr) return;
  const auto w = static_cast<std::size_t>(width);
  std::vector<std::int32_t> grey(w);
  std::vector<std::uint32_t> sums(w + 1, 0);
  for (const std::int32_t radius : radii) {
    for (std::int32_t y = 0; y < source.height; ++y) {
      const auto row = static_cast<std::size_t>(y);
      LineGrey(source.pixels + row * static_cast<std::size_t>(source.stride), w, grey.data());
      for (std::size_t x = 0; x < w; ++x) {
        sums[x + 1] = sums[x] + static_cast<std::uint32_t>(grey[x]);
      }
      SplitLine(grey, sums, radius, offset,
                target.pixels + row * static_cast<std::size_t>(target.stride));
      meter.Add(width);
    }
    done(target);
  }
}

}  // namespace kelvaro
