// A decoded picture that owns its pixels, as the picture loader returns it, and the reason when
// there is none; ReadBarcodes reads it through its view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelvaro/picture_view.h"

namespace kelvaro {

// Opaque (transparent pixels laid on white), upright as the camera's orientation tag says,
// blue-green-red with the bottom row first and rows padded to a multiple of 4 bytes, the layout
// ReadBarcodes reads fastest.
struct Picture {
  std::vector<std::uint8_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::kBgrBottomUp;

  // Valid while the picture lives and its pixels are not changed.
  PictureView view() const {
    return {pixels.empty() ? nullptr : pixels.data(), width, height, stride, format};
  }
};

// Bytes per row of a loaded picture `width` pixels wide: 3 a pixel, rounded up to a multiple of
// 4. In 64 bits, so that hostile widths cannot overflow.
constexpr std::int64_t PictureStride(std::int64_t width) {
  return (3 * width + 3) / 4 * 4;
}

// The picture, or in `failure` the reason it was refused ("no such file", "empty file", "picture
// too large: …", "not a JPEG, bitmap, GIF or PNG picture", a damaged file's fault, …).
struct PictureLoad {
  Picture picture;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

}  // namespace kelvaro
