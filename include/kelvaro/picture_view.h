// A picture the caller already holds in memory, seen without a copy: where its rows are, how far
// apart, and how each pixel's bytes are laid out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvaro {

enum class PixelFormat : std::uint8_t {
  kGrey8,        // one byte a pixel
  kRgb,          // red, green, blue
  kBgr,          // blue, green, red
  kRgba,         // red, green, blue, alpha (alpha is not looked at)
  kBgra,         // blue, green, red, alpha (alpha is not looked at)
  kBgrBottomUp,  // blue, green, red, and row 0 is the picture's bottom row
};

constexpr std::int32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::kGrey8:
      return 1;
    case PixelFormat::kRgba:
    case PixelFormat::kBgra:
      return 4;
    case PixelFormat::kRgb:
    case PixelFormat::kBgr:
    case PixelFormat::kBgrBottomUp:
      return 3;
  }
  return 0;
}

// Row r (0 = top row; bottom row for kBgrBottomUp) starts at pixels + r × stride. The stride may
// be wider than the row (padding) or negative (rows stored in the other order). The memory must
// stay valid and unchanged while a read runs; transparent pixels should be laid on a background
// beforehand, as alpha is not looked at.
struct PictureView {
  const std::uint8_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::kRgb;
};

}  // namespace kelvaro
