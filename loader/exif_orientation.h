// The camera's orientation tag (EXIF 0x0112) and turning a raster upright by it.
#pragma once

#include <cstdint>
#include <span>

#include "recognizer/image/raster.h"

namespace kelvaro {

// The orientation (1..8) in an EXIF block that starts at its TIFF header ("II*\0" or "MM\0*");
// 1 when the block is damaged or carries no valid tag.
int ExifOrientation(std::span<const std::uint8_t> tiff);

// `stored` as it was taken: orientation 2..8 mirror and turn it (5..8 swap width and height).
// False when memory runs out.
bool OrientUpright(const Raster& stored, int orientation, Raster& upright);

}  // namespace kelvaro
