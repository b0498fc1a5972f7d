// Test pictures as the library's callers hold them: a bottom-up blue-green-red raster laid out
// again in another pixel format, row order and row padding, with the view that describes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelvaro/picture_view.h"
#include "recognizer/image/raster.h"

namespace kelvaro::testing {

struct ViewLayout {
  PixelFormat format = PixelFormat::kRgb;
  std::int32_t padding = 0;   // bytes after each row
  bool reversedRows = false;  // rows stored in the other order, reached by a negative stride
};

struct HeldPicture {
  std::vector<std::uint8_t> bytes;
  PictureView view;
};

// Grey pictures take the raster's blue byte as their grey value.
inline HeldPicture LayOut(const Raster& raster, const ViewLayout& layout) {
  const std::int32_t bytesPerPixel = BytesPerPixel(layout.format);
  const std::ptrdiff_t rowBytes =
      static_cast<std::ptrdiff_t>(raster.width) * bytesPerPixel + layout.padding;
  HeldPicture held;
  held.bytes.assign(static_cast<std::size_t>(rowBytes * raster.height), 0xA5);
  const bool bottomUp = layout.format == PixelFormat::kBgrBottomUp;
  for (std::int32_t r = 0; r < raster.height; ++r) {
    // View row r: the picture's row r from the top (from the bottom for kBgrBottomUp).
    const std::int32_t rasterRow = bottomUp ? r : raster.height - 1 - r;
    const std::int32_t memoryRow = layout.reversedRows ? raster.height - 1 - r : r;
    const std::uint8_t* from =
        raster.pixels.data() + static_cast<std::ptrdiff_t>(rasterRow) * raster.stride;
    std::uint8_t* to = held.bytes.data() + memoryRow * rowBytes;
    for (std::int32_t x = 0; x < raster.width; ++x, from += 3, to += bytesPerPixel) {
      const std::uint8_t b = from[0], g = from[1], red = from[2];
      switch (layout.format) {
        case PixelFormat::kGrey8:
          to[0] = b;
          break;
        case PixelFormat::kRgb:
          to[0] = red, to[1] = g, to[2] = b;
          break;
        case PixelFormat::kRgba:
          to[0] = red, to[1] = g, to[2] = b, to[3] = static_cast<std::uint8_t>(x);
          break;
        case PixelFormat::kBgra:
          to[0] = b, to[1] = g, to[2] = red, to[3] = static_cast<std::uint8_t>(x);
          break;
        case PixelFormat::kBgr:
        case PixelFormat::kBgrBottomUp:
          to[0] = b, to[1] = g, to[2] = red;
          break;
      }
    }
  }
  held.view.width = raster.width;
  held.view.height = raster.height;
  held.view.format = layout.format;
  if (layout.reversedRows) {
    held.view.pixels = held.bytes.data() + (raster.height - 1) * rowBytes;
    held.view.stride = -rowBytes;
  } else {
    held.view.pixels = held.bytes.data();
    held.view.stride = rowBytes;
  }
  return held;
}

}  // namespace kelvaro::testing
