// Framing with conversion: one pass over the picture's rows, each written straight into its
// place in the framed raster.
#include "recognizer/image/frame_picture.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "recognizer/image/brightness.h"

namespace kelvaro {

namespace {

// Writes `width` pixels of `format` from `from` as blue, green, red into `to`.
void ConvertRow(const std::uint8_t* from, std::uint8_t* to, std::int32_t width,
                PixelFormat format) {
  const auto count = static_cast<std::size_t>(width);
  switch (format) {
    case PixelFormat::kBgr:
    case PixelFormat::kBgrBottomUp:
      std::memcpy(to, from, 3 * count);
      return;
    case PixelFormat::kRgb:
      for (std::size_t x = 0; x < count; ++x, from += 3, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
      return;
    case PixelFormat::kRgba:
      for (std::size_t x = 0; x < count; ++x, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
      return;
    case PixelFormat::kBgra:
      for (std::size_t x = 0; x < count; ++x, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
      return;
    case PixelFormat::kGrey8:
      for (std::size_t x = 0; x < count; ++x, ++from, to += 3) to[0] = to[1] = to[2] = *from;
      return;
  }
}

}  // namespace

// The refusal below names the limit.
static_assert(kMaxPictureSide == 536870911);

std::string_view PictureFault(const PictureView& picture) {
  const std::int32_t bytesPerPixel = BytesPerPixel(picture.format);
  if (picture.pixels == nullptr) return "the picture has no pixels";
  if (bytesPerPixel == 0) return "the pixel format is not known";
  if (picture.width <= 0 || picture.height <= 0) {
    return "the picture's width or height is zero or negative";
  }
  if (picture.width > kMaxPictureSide || picture.height > kMaxPictureSide) {
    return "the picture is wider or higher than 536870911 pixels";
  }
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(picture.width) * bytesPerPixel;
  const std::ptrdiff_t stride = picture.stride < 0 ? -picture.stride : picture.stride;
  if (picture.height > 1 && stride < rowBytes) return "the stride is shorter than a row of pixels";
  return {};
}

bool IsUsablePicture(const PictureView& picture) {
  return PictureFault(picture).empty();
}

namespace {

// Frames `picture` and hands each finished row to `rowDone` (row, width in pixels).
template <typename RowDone>
ImageBuffer Frame(const PictureView& picture, RowDone rowDone) {
  const std::int32_t w = picture.width;
  const std::int32_t h = picture.height;
  const std::int32_t framedWidth = w + 2 * kFrameBorder;
  const std::int32_t framedHeight = h + 2 * kFrameBorder;
  const std::int64_t framedStride = StrideForWidth(framedWidth);
  std::uint8_t* framed = AllocatePixels(framedStride * framedHeight);

  const auto stride = static_cast<std::size_t>(framedStride);
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(framedWidth);
  const bool bottomUp = picture.format == PixelFormat::kBgrBottomUp;
  // A stop polled by `rowDone` leaves with the framed rows released.
  std::unique_ptr<std::uint8_t[]> owner(framed);
  for (std::int32_t y = 0; y < framedHeight; ++y) {
    std::uint8_t* row = framed + static_cast<std::size_t>(y) * stride;
    std::memset(row + rowBytes, 0, stride - rowBytes);  // trailers: deterministic, not pixels
    if (y < kFrameBorder || y >= framedHeight - kFrameBorder) {
      std::memset(row, 255, rowBytes);
      rowDone(row, static_cast<std::size_t>(framedWidth));
      continue;
    }
    // Framed rows run bottom-up: framed row y holds the picture's row h - 1 - (y - 10) from the
    // top, or row y - 10 of a bottom-up view.
    const std::int32_t sourceRow = bottomUp ? y - kFrameBorder : h - 1 - (y - kFrameBorder);
    std::memset(row, 255, 3 * kFrameBorder);
    if (w > 0) {
      ConvertRow(picture.pixels + static_cast<std::ptrdiff_t>(sourceRow) * picture.stride,
                 row + 3 * kFrameBorder, w, picture.format);
    }
    std::memset(row + 3 * (kFrameBorder + static_cast<std::size_t>(w)), 255, 3 * kFrameBorder);
    rowDone(row, static_cast<std::size_t>(framedWidth));
  }
  owner.release();
  return ImageBuffer{framed, framedWidth, static_cast<std::int32_t>(framedStride), framedHeight, 1};
}

}  // namespace

ImageBuffer FramePicture(const PictureView& picture) {
  return Frame(picture, [](const std::uint8_t*, std::size_t) {});
}

ImageBuffer FramePicture(const PictureView& picture, std::uint64_t& brightestSum,
                         const ReadStop* stop) {
  brightestSum = 0;
  StopMeter meter(stop);
  return Frame(picture, [&brightestSum, &meter](const std::uint8_t* row, std::size_t width) {
    brightestSum += BrightestChannelSum(row, width);
    meter.Add(static_cast<std::int64_t>(width));
  });
}

}  // namespace kelvaro
