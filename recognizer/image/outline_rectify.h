// Resampling a located outline to an upright rectangle: the plane map (homography) between a
// rectangle and four corners, and the copy it makes, for tilted and foreshortened symbols.
#pragma once

#include <array>
#include <cstdint>

#include "kelvaro/work_pool.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/points.h"

namespace kelvaro {

// x' = (m0 x + m1 y + m2) / (m6 x + m7 y + m8), y' = (m3 x + m4 y + m5) / (m6 x + m7 y + m8).
using Homography = std::array<double, 9>;

// The map that takes corner i of `from` to corner i of `to`; false when the corners are
// degenerate (three on a line).
bool HomographyBetween(const std::array<RealPoint, 4>& from, const std::array<RealPoint, 4>& to,
                       Homography& map);

RealPoint ApplyHomography(const Homography& map, RealPoint p);

// A `width` × `height` raster whose pixel (x, y) is `source` sampled bilinearly at
// map(x, y); white where that falls outside. `stop` is polled as the rows are made. Throws
// std::bad_alloc.
ImageBuffer RectifiedCopy(const ImageBuffer& source, const Homography& map, std::int32_t width,
                          std::int32_t height, WorkPool* pool = nullptr,
                          const ReadStop* stop = nullptr);

}  // namespace kelvaro
