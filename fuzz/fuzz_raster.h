// The raster that the pass targets make of their input: width and height (one byte each, doubled
// plus one), then pixel bytes, repeated to fill the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "recognizer/driver/image_buffer.h"

namespace kelvaro::fuzzing {

// An owned raster, or none when the input is too short to say anything.
inline std::optional<ImageBuffer> RasterFromInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return std::nullopt;
  const std::int32_t width = 2 * data[0] + 1;   // up to 511
  const std::int32_t height = 2 * data[1] + 1;  // up to 511
  const std::uint8_t* pixels = data + 2;
  const std::size_t pixelBytes = size - 2;
  const auto stride = static_cast<std::int32_t>(StrideForWidth(width));
  ImageBuffer picture{AllocatePixels(stride * height), width, stride, height, 1};
  for (std::size_t i = 0; i < static_cast<std::size_t>(stride * height); ++i) {
    picture.pixels[i] = pixels[i % pixelBytes];
  }
  return picture;
}

}  // namespace kelvaro::fuzzing
