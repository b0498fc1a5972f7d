// Framing (with the brightness sum taken on the way) and copying of rasters, and their pixel
// memory.
#include "recognizer/image/image_buffer.h"

#include "recognizer/image/frame_picture.h"
#include "recognizer/threads/read_stop.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kelvaro {

// Allocates, frees, frames and copies rasters whose pixels come from new[]. ImageBuffer is a plain
// record, so passing it by value copies the pointer, not the pixels. Both AddWhiteBorder overloads
// use up their source through FrameAndRelease, while CopyImageBuffer leaves its source intact.
std::uint8_t* AllocatePixels(std::int64_t size) {
  if (size < 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
  return new std::uint8_t[static_cast<std::size_t>(size)];
}

void ReleaseImageBuffer(ImageBuffer& buffer) {
  if (buffer.owned == 1) delete[] buffer.pixels;
  // Clearing the pointer and the flag makes a second release of the same record harmless.
  buffer = ImageBuffer{};
}

namespace {

// Deletes the source's pixels without looking at the owned flag, so they must come from new[] and
// the caller's own record must not release them again.
template <typename Framing>
ImageBuffer FrameAndRelease(ImageBuffer source, Framing framing) {
  // The raster already runs bottom-up, so this format keeps the row order instead of flipping it.
  const PictureView view{source.pixels, source.width, source.height, source.stride,
                         PixelFormat::kBgrBottomUp};
  ImageBuffer framed;
  try {
    framed = framing(view);
  } catch (...) {
    delete[] source.pixels;
    throw;
  }
  delete[] source.pixels;
  return framed;
}

}  // namespace

ImageBuffer AddWhiteBorder(ImageBuffer source) {
  return FrameAndRelease(source, [](const PictureView& view) { return FramePicture(view); });
}

ImageBuffer AddWhiteBorder(ImageBuffer source, std::uint64_t& brightestSum) {
  return FrameAndRelease(source, [&brightestSum](const PictureView& view) {
    return FramePicture(view, brightestSum);
  });
}

std::int32_t CopyImageBuffer(ImageBuffer source, ImageBuffer& destination, const ReadStop* stop) {
  if (source.owned == 0) return 1;
  if (source.width < 1 || source.stride < 1 || source.height < 1) return 2;
  if (source.pixels == nullptr) return 3;
  // Multiplied in 64 bits: a stride of 60000 by 40000 rows is 2.4 billion bytes, beyond int32.
  const auto size =
      static_cast<std::size_t>(static_cast<std::int64_t>(source.stride) * source.height);
  std::uint8_t* copy = AllocatePixels(static_cast<std::int64_t>(size));
  // A megabyte between polls: a fraction of a millisecond, the new pages' faults included.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  try {
    for (std::size_t done = 0; done < size; done += kChunk) {
      CheckStop(stop);
      std::memcpy(copy + done, source.pixels + done, std::min(kChunk, size - done));
    }
  } catch (...) {
    delete[] copy;
    throw;
  }
  destination = ImageBuffer{copy, source.width, source.stride, source.height, 1};
  return 0;
}

}  // namespace kelvaro
