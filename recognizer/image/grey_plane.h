// The grey value of every pixel of the working raster, worked out once for all thresholds of a
// recognition and row by row as the pass first reads a row, so that binarizing at a threshold
// comes down to one comparison a pixel and rows the pass never reads cost nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "recognizer/image/image_buffer.h"

namespace kelvaro {

struct GreyPlane {
  std::unique_ptr<std::uint8_t[]> values;  // width × height bytes, row 0 first, 0..254
  std::vector<std::uint8_t> rowFilled;     // per row: 1 once its values are worked out
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// An empty plane the size of `image`, no row filled yet. Throws std::bad_alloc.
GreyPlane MakeGreyPlane(const ImageBuffer& image);

// Works out row y of `plane` from `image`, the raster it was made for.
void FillGreyRow(GreyPlane& plane, const ImageBuffer& image, std::int32_t y);

// Row y of `plane` holds its grey values once this returns.
inline void EnsureGreyRow(GreyPlane& plane, const ImageBuffer& image, std::int32_t y) {
  if (plane.rowFilled[static_cast<std::size_t>(y)] == 0) FillGreyRow(plane, image, y);
}

}  // namespace kelvaro
