// The picture that the pass and read targets make of their input: pixel bytes, then a trailer of
// four bytes that says how to lay them out and what the target does with them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "recognizer/image/image_buffer.h"

namespace kelvaro::fuzzing {

// Trailer: width and height of the input pixels (one byte each, plus one); a layout byte whose
// bits 0–1 are the scale less one (each input pixel becomes a square of 1 to 4 pixels, so that a
// byte is a module and a mutation flips it) and bit 2 says one byte a pixel (grey) rather than
// three, its bits 3–7 the target's; and an option byte, all the target's. The trailer stays put
// when mutations insert or erase pixels, and the pixel bytes repeat to fill the picture.
struct FuzzPicture {
  std::int32_t width = 0;  // after scaling, cut at the target's largest side
  std::int32_t height = 0;
  bool grey = false;
  std::uint8_t layoutBits = 0;  // the layout byte's bits 3–7, shifted down
  std::uint8_t options = 0;
  std::vector<std::uint8_t> bgr;  // 3 bytes a pixel, top row first
};

inline constexpr std::size_t kTrailerBytes = 4;

inline std::optional<FuzzPicture> PictureFromInput(const std::uint8_t* data, std::size_t size,
                                                   std::int32_t maxSide) {
  if (size <= kTrailerBytes) return std::nullopt;
  const std::uint8_t* trailer = data + size - kTrailerBytes;
  const std::size_t count = size - kTrailerBytes;
  const std::int32_t columns = trailer[0] + 1;
  const std::int32_t rows = trailer[1] + 1;
  const std::int32_t scale = (trailer[2] & 3) + 1;
  FuzzPicture picture;
  picture.grey = (trailer[2] & 4) != 0;
  picture.layoutBits = static_cast<std::uint8_t>(trailer[2] >> 3);
  picture.options = trailer[3];
  picture.width = std::min(columns * scale, maxSide);
  picture.height = std::min(rows * scale, maxSide);
  const auto width = static_cast<std::size_t>(picture.width);
  picture.bgr.resize(3 * width * static_cast<std::size_t>(picture.height));
  std::uint8_t* out = picture.bgr.data();
  for (std::int32_t y = 0; y < picture.height; ++y) {
    const auto rowStart = static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(columns);
    for (std::int32_t x = 0; x < picture.width; ++x, out += 3) {
      const std::size_t pixel = rowStart + static_cast<std::size_t>(x / scale);
      if (picture.grey) {
        std::memset(out, data[pixel % count], 3);
      } else {
        for (std::size_t c = 0; c < 3; ++c) out[c] = data[(3 * pixel + c) % count];
      }
    }
  }
  return picture;
}

// The picture as the raster record the passes take (rows bottom-up, padded to the stride); it
// owns its pixels.
inline ImageBuffer RasterOf(const FuzzPicture& picture) {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(picture.width));
  ImageBuffer raster{AllocatePixels(static_cast<std::int64_t>(stride) * picture.height),
                     picture.width, stride, picture.height, 1};
  const auto row = 3 * static_cast<std::size_t>(picture.width);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    std::uint8_t* out = raster.pixels + static_cast<std::size_t>(picture.height - 1 - y) *
                                            static_cast<std::size_t>(stride);
    std::memcpy(out, picture.bgr.data() + static_cast<std::size_t>(y) * row, row);
    std::memset(out + row, 0, static_cast<std::size_t>(stride) - row);
  }
  return raster;
}

}  // namespace kelvaro::fuzzing
