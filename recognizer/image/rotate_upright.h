// Turning a raster by any angle for the extended search: the copy's size, the map from a point of
// the copy back to the raster, and the bilinearly resampled copy itself.
#pragma once

#include "recognizer/image/image_buffer.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/points.h"

namespace kelvaro {

// Width and height of the copy of a `width` × `height` raster turned by `degrees` counter-clockwise
// as the picture is seen: just large enough to hold all of it.
PixelPoint RotatedSize(std::int32_t width, std::int32_t height, double degrees);

// The map that takes a point of that copy to the raster (pixel centres at integers; centre to
// centre).
Homography RotationToSource(std::int32_t width, std::int32_t height, double degrees);

// `source` turned by `degrees`, sampled bilinearly; white where the copy lies beyond it. `stop` is
// polled as the rows are made. Throws std::bad_alloc.
ImageBuffer RotatedCopy(const ImageBuffer& source, double degrees, const ReadStop* stop = nullptr);

}  // namespace kelvaro
