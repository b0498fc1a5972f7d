// The 24-bit raster record every stage works on, and the operations that frame and copy it.
// Pixels are blue, green, red; rows run bottom-up; ownership travels with the `owned` flag.
#pragma once

#include <cstdint>

namespace kelvaro {

class ReadStop;

struct ImageBuffer {
  std::uint8_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t stride = 0;
  std::int32_t height = 0;
  std::uint8_t owned = 0;
};

// Bytes per row for a raster `width` pixels wide: 3 bytes a pixel, rounded up to a multiple of 4.
// Computed in 64 bits so that hostile widths cannot overflow.
constexpr std::int64_t StrideForWidth(std::int64_t width) {
  return (3 * width + 3) / 4 * 4;
}

// Pixel memory for `size` bytes, released by ReleaseImageBuffer. Throws std::bad_alloc.
std::uint8_t* AllocatePixels(std::int64_t size);

// Releases the pixel memory when the record owns it and leaves the record empty.
void ReleaseImageBuffer(ImageBuffer& buffer);

// Releases a record's pixel memory on every way out of a scope.
struct ReleaseOnExit {
  ImageBuffer& buffer;
  explicit ReleaseOnExit(ImageBuffer& b) : buffer(b) {}
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  ~ReleaseOnExit() { ReleaseImageBuffer(buffer); }
};

// `raster` once `fill(raster)` has written it; released when `fill` throws (a stop, say).
template <typename Fill>
ImageBuffer Filled(ImageBuffer raster, Fill&& fill) {
  try {
    fill(raster);
  } catch (...) {
    ReleaseImageBuffer(raster);
    throw;
  }
  return raster;
}

// Frames `source` with 10 white pixels on every side. Always releases the source's pixel memory,
// so the caller hands over a raster it owns. The result owns its pixels.
ImageBuffer AddWhiteBorder(ImageBuffer source);

// The same framing, which also sums the largest of the three bytes of every framed pixel, the
// frame included, while each row is at hand: the brightness estimate's measure.
ImageBuffer AddWhiteBorder(ImageBuffer source, std::uint64_t& brightestSum);

// Copies `source` into a new block owned by `destination`: 0 on success; 1 when the source owns
// nothing, 2 when a dimension is below 1, 3 when it has no pixels (destination untouched). The
// destination's previous memory is not released here. `stop` is polled as the bytes go over;
// its ReadStopped leaves the destination untouched.
std::int32_t CopyImageBuffer(ImageBuffer source, ImageBuffer& destination,
                             const ReadStop* stop = nullptr);

}  // namespace kelvaro
