// Framing (with the brightness sum taken on the way) and copying of rasters, and their pixel
// memory.
#include "recognizer/driver/image_buffer.h"

#include <cstring>
#include <new>

#include "recognizer/driver/brightness.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kBorder = 10;

// Frames `source` and hands each finished row to `rowDone` (row, width in pixels).
template <typename RowDone>
ImageBuffer Frame(ImageBuffer source, RowDone rowDone) {
  const std::int32_t w = source.width;
  const std::int32_t h = source.height;
  const std::int32_t framedWidth = w + 2 * kBorder;
  const std::int32_t framedHeight = h + 2 * kBorder;
  const std::int64_t framedStride = StrideForWidth(framedWidth);

  std::uint8_t* framed;
  try {
    framed = AllocatePixels(framedStride * framedHeight);
  } catch (...) {
    delete[] source.pixels;
    throw;
  }
  const auto stride = static_cast<std::size_t>(framedStride);
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(framedWidth);
  for (std::int32_t y = 0; y < framedHeight; ++y) {
    std::uint8_t* row = framed + static_cast<std::size_t>(y) * stride;
    std::memset(row + rowBytes, 0, stride - rowBytes);  // trailers: deterministic, not pixels
    if (y < kBorder || y >= framedHeight - kBorder) {
      std::memset(row, 255, rowBytes);
    } else {
      std::memset(row, 255, 3 * kBorder);
      std::memcpy(row + 3 * kBorder,
                  source.pixels + static_cast<std::size_t>(y - kBorder) *
                                      static_cast<std::size_t>(source.stride),
                  3 * static_cast<std::size_t>(w));
      std::memset(row + 3 * (kBorder + static_cast<std::size_t>(w)), 255, 3 * kBorder);
    }
    rowDone(row, static_cast<std::size_t>(framedWidth));
  }
  delete[] source.pixels;
  return ImageBuffer{framed, framedWidth, static_cast<std::int32_t>(framedStride), framedHeight, 1};
}

}  // namespace

std::uint8_t* AllocatePixels(std::int64_t size) {
  if (size < 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
  return new std::uint8_t[static_cast<std::size_t>(size)];
}

void ReleaseImageBuffer(ImageBuffer& buffer) {
  if (buffer.owned == 1) delete[] buffer.pixels;
  buffer = ImageBuffer{};
}

ImageBuffer AddWhiteBorder(ImageBuffer source) {
  return Frame(source, [](const std::uint8_t*, std::size_t) {});
}

ImageBuffer AddWhiteBorder(ImageBuffer source, std::uint64_t& brightestSum) {
  brightestSum = 0;
  return Frame(source, [&brightestSum](const std::uint8_t* row, std::size_t width) {
    brightestSum += BrightestChannelSum(row, width);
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
