// Writing decoded rows into the driver's raster: allocation that reports exhaustion, rows
// addressed from the top, and transparent pixels laid on white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "recognizer/image/image_buffer.h"
#include "recognizer/image/raster.h"

namespace kelvaro {

inline constexpr const char* kNoMemoryForPicture = "not enough memory for the picture";

// A zeroed raster of the given size; false when memory runs out.
inline bool AllocateRaster(Raster& raster, std::int32_t width, std::int32_t height) {
  try {
    raster.width = width;
    raster.height = height;
    raster.stride = static_cast<std::int32_t>(StrideForWidth(width));
    raster.pixels.assign(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height),
                         0);
    return true;
  } catch (const std::bad_alloc&) {
    raster = Raster();
    return false;
  }
}

// Row y counted from the picture's top; the raster keeps its bottom row first.
inline std::uint8_t* TopDownRow(Raster& raster, std::int64_t y) {
  return raster.pixels.data() +
         static_cast<std::size_t>(raster.height - 1 - y) * static_cast<std::size_t>(raster.stride);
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
