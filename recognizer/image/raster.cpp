// Owned pixel memory, and copying a raster into memory of its own.
#include "recognizer/image/raster.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "recognizer/threads/read_stop.h"

namespace kelvaro {

namespace {

// Uninitialised on purpose: every producer writes its rows, and untouched pages cost nothing.
std::uint8_t* Allocate(std::int64_t size) {
  if (size < 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
  return new std::uint8_t[static_cast<std::size_t>(size)];
}

}  // namespace

Raster::Raster(std::int32_t width, std::int32_t height)
    : Raster(width, height, static_cast<std::int32_t>(StrideForWidth(width))) {}

Raster::Raster(std::int32_t width, std::int32_t height, std::int32_t stride)
    : memory_(Allocate(std::int64_t{stride} * height)),
      view_{memory_.get(), width, stride, height} {}

Raster::Raster(Raster&& other) noexcept
    : memory_(std::move(other.memory_)), view_(std::exchange(other.view_, RasterView{})) {}

Raster& Raster::operator=(Raster&& other) noexcept {
  memory_ = std::move(other.memory_);
  view_ = std::exchange(other.view_, RasterView{});
  return *this;
}

WorkingRaster& WorkingRaster::operator=(const RasterView& borrowed) {
  owned_ = Raster{};
  RasterView::operator=(borrowed);
  return *this;
}

WorkingRaster& WorkingRaster::operator=(Raster&& copy) {
  owned_ = std::move(copy);
  RasterView::operator=(owned_.view());
  return *this;
}

Raster WorkingRaster::Release() {
  RasterView::operator=(RasterView{});
  return std::move(owned_);
}

Raster CopyRaster(const RasterView& source, const ReadStop* stop) {
  if (source.width < 1 || source.stride < 1 || source.height < 1) return {};
  if (source.pixels == nullptr) return {};
  Raster copy(source.width, source.height, source.stride);
  const std::size_t size = source.Bytes();
  // A megabyte between polls: a fraction of a millisecond, the new pages' faults included.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (std::size_t done = 0; done < size; done += kChunk) {
    CheckStop(stop);
    std::memcpy(copy.pixels() + done, source.pixels + done, std::min(kChunk, size - done));
  }
  return copy;
}

}  // namespace kelvaro
