// The 24-bit raster every stage works on: a `Raster` owns its pixels and frees them, a
// `RasterView` borrows them. Pixels are blue, green, red; rows run bottom-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kelvaro {

class ReadStop;

// Bytes per row for a raster `width` pixels wide: 3 bytes a pixel, rounded up to a multiple of 4.
// Computed in 64 bits so that hostile widths cannot overflow.
constexpr std::int64_t StrideForWidth(std::int64_t width) {
  return (3 * width + 3) / 4 * 4;
}

// Rows that someone else owns, valid while the owner keeps them. A stage may write through it.
struct RasterView {
  std::uint8_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t stride = 0;
  std::int32_t height = 0;

  // Row y's bytes, the padding after its last pixel included.
  std::span<std::uint8_t> Row(std::int32_t y) const {
    return {pixels + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(stride)};
  }
  std::size_t Bytes() const {
    return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  }
};

// Pixel memory with one owner: moved, never copied by accident, freed on every way out.
class Raster {
 public:
  Raster() = default;
  // Width × height pixels with rows StrideForWidth apart, or `stride` apart; not yet written.
  // Throws std::bad_alloc, also for a size no allocation can hold.
  Raster(std::int32_t width, std::int32_t height);
  Raster(std::int32_t width, std::int32_t height, std::int32_t stride);
  Raster(Raster&& other) noexcept;
  Raster& operator=(Raster&& other) noexcept;
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  ~Raster() = default;

  // Stages take views, so an owned raster is passed where a view is wanted.
  const RasterView& view() const { return view_; }
  operator const RasterView&() const { return view_; }

  std::uint8_t* pixels() const { return view_.pixels; }
  std::int32_t width() const { return view_.width; }
  std::int32_t stride() const { return view_.stride; }
  std::int32_t height() const { return view_.height; }
  std::span<std::uint8_t> Row(std::int32_t y) const { return view_.Row(y); }
  bool empty() const { return view_.pixels == nullptr; }

 private:
  std::unique_ptr<std::uint8_t[]> memory_;
  RasterView view_;
};

// The raster a recognizer object works on: pixels it borrows, or a working copy it owns. The
// view's fields are the stages' to read and to narrow to a band of borrowed rows.
class WorkingRaster : public RasterView {
 public:
  WorkingRaster() = default;
  WorkingRaster(const WorkingRaster&) = delete;
  WorkingRaster& operator=(const WorkingRaster&) = delete;
  ~WorkingRaster() = default;

  // Borrows pixels that someone else owns, letting go of a copy held before.
  WorkingRaster& operator=(const RasterView& borrowed);
  // Owns `copy` and works on it.
  WorkingRaster& operator=(Raster&& copy);
  // The working copy handed over, empty when the pixels were borrowed; nothing is left viewed.
  Raster Release();
  // Whether the pixels are a working copy of its own, not borrowed.
  bool Owns() const { return !owned_.empty(); }

 private:
  Raster owned_;
};

// A copy of `source`'s rows in memory of its own, row trailers included; empty when the source
// has no pixels or a dimension below 1. `stop` is polled as the bytes go over.
Raster CopyRaster(const RasterView& source, const ReadStop* stop = nullptr);

}  // namespace kelvaro
