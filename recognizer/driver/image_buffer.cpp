// Framing (with the brightness sum taken on the way) and copying of rasters, and their pixel
// memory.
#include "recognizer/driver/image_buffer.h"

#include "recognizer/driver/frame_picture.h"

#include <cstring>
#include <new>

namespace kelvaro {

std::uint8_t* AllocatePixels(std::int64_t size) {
  if (size < 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
  return new std::uint8_t[static_cast<std::size_t>(size)];
}

void ReleaseImageBuffer(ImageBuffer& buffer) {
  if (buffer.owned == 1) delete[] buffer.pixels;
  buffer = ImageBuffer{};
}

namespace {

template <typename Framing>
ImageBuffer FrameAndRelease(ImageBuffer source, Framing framing) {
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

std::int32_t CopyImageBuffer(ImageBuffer source, ImageBuffer& destination) {
  if (source.owned == 0) return 1;
  if (source.width < 1 || source.stride < 1 || source.height < 1) return 2;
  if (source.pixels == nullptr) return 3;
  const std::int64_t size = static_cast<std::int64_t>(source.stride) * source.height;
  std::uint8_t* copy = AllocatePixels(size);
  std::memcpy(copy, source.pixels, static_cast<std::size_t>(size));
  destination = ImageBuffer{copy, source.width, source.stride, source.height, 1};
  return 0;
}

}  // namespace kelvaro
