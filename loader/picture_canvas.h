// Writing decoded rows into the loaded picture: allocation that reports exhaustion, rows
// addressed from the top, and transparent pixels laid on white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "kelvaro/picture.h"

namespace kelvaro {

inline constexpr const char* kNoMemoryForPicture = "not enough memory for the picture";

// A zeroed picture of the given size; false when memory runs out.
inline bool AllocatePicture(Picture& picture, std::int32_t width, std::int32_t height) {
  try {
    picture.width = width;
    picture.height = height;
    picture.stride = static_cast<std::ptrdiff_t>(PictureStride(width));
    picture.format = PixelFormat::kBgrBottomUp;
    picture.pixels.assign(
        static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(height), 0);
    return true;
  } catch (const std::bad_alloc&) {
    picture = Picture();
    return false;
  }
}

// Row y counted from the picture's top; the picture keeps its bottom row first.
inline std::uint8_t* TopDownRow(Picture& picture, std::int64_t y) {
  return picture.pixels.data() + static_cast<std::size_t>(picture.height - 1 - y) *
                                     static_cast<std::size_t>(picture.stride);
}

// One pixel of colour (red, green, blue) and coverage alpha, laid on white, stored as BGR.
inline void PutOnWhite(std::uint8_t* bgr, unsigned red, unsigned green, unsigned blue,
                       unsigned alpha) {
  if (alpha == 255) {
    bgr[0] = static_cast<std::uint8_t>(blue);
    bgr[1] = static_cast<std::uint8_t>(green);
    bgr[2] = static_cast<std::uint8_t>(red);
    return;
  }
  const unsigned white = 255 * (255 - alpha);
  bgr[0] = static_cast<std::uint8_t>((blue * alpha + white + 127) / 255);
  bgr[1] = static_cast<std::uint8_t>((green * alpha + white + 127) / 255);
  bgr[2] = static_cast<std::uint8_t>((red * alpha + white + 127) / 255);
}

}  // namespace kelvaro
