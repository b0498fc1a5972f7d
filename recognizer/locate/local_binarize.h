// A local threshold for unevenly lit pictures: each pixel against the mean grey of the square
// around it, from an integral image, so that a gradient or a shadow leaves no global split.
#pragma once

#include <cstdint>

#include "recognizer/driver/image_buffer.h"

namespace kelvaro {

// Every pixel of `image` becomes 0,0,0 when its grey value is at least `offset` below the mean
// grey of the (2 `radius` + 1)² square around it (clipped at the edges), else 255,255,255. A pass
// at any threshold from 1 to 253 then leaves the raster as it is. Throws std::bad_alloc.
void LocalBinarize(ImageBuffer& image, std::int32_t radius, std::int32_t offset);

// The same along each row alone: each pixel against the mean of the 2 `radius` + 1 pixels of
// its row around it. For rasters whose rows are scan lines sampled across a picture.
void LocalBinarizeAlongRows(ImageBuffer& image, std::int32_t radius, std::int32_t offset);

}  // namespace kelvaro
