// The grey plane's memory and its rows, filled from the raster by the exact grey arithmetic.
#include "recognizer/image/grey_plane.h"

#include <cstddef>

#include "recognizer/image/binarize.h"

namespace kelvaro {

// Sets aside one grey byte a pixel and one flag a row; the bytes stay indeterminate until
// FillGreyRow computes a row through GreyRow and sets its flag, which EnsureGreyRow tests.
GreyPlane MakeGreyPlane(const ImageBuffer& image) {
  GreyPlane plane;
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return plane;
  plane.values = std::make_unique_for_overwrite<std::uint8_t[]>(
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  plane.rowFilled.assign(static_cast<std::size_t>(image.height), 0);
  plane.width = image.width;
  plane.height = image.height;
  return plane;
}

void FillGreyRow(GreyPlane& plane, const ImageBuffer& image, std::int32_t y) {
  const auto width = static_cast<std::size_t>(plane.width);
  // Raster rows step by the stride, plane rows are packed: at width 21 and stride 64, row 2 starts
  // at raster byte 128 and plane byte 42.
  GreyRow(image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride, width,
          plane.values.get() + static_cast<std::size_t>(y) * width);
  plane.rowFilled[static_cast<std::size_t>(y)] = 1;
}

}  // namespace kelvaro
