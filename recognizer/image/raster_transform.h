// Turned, mirrored and enlarged copies of a framed raster for the extended search, and the map
// that takes a point found on such a copy back to the raster it was made from.
#pragma once

#include <cstdint>

#include "kelvaro/work_pool.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/points.h"

namespace kelvaro {

// How a copy was made from its source: first turned by `turn` degrees (0, 90, 180, 270), then,
// when `mirrored`, flipped top to bottom, then enlarged `scale` times by interpolation. A
// `rectified` copy was instead resampled from the turned one through `homography`, which takes
// a point of the copy to the turned raster; `scale` then tells its enlargement roughly. A nonzero
// `angle` (degrees, counter-clockwise as seen) turns the source by it before all that, into a
// copy just large enough to hold it (see RotatedCopy).
struct RasterTransform {
  std::int32_t turn = 0;
  bool mirrored = false;
  std::int32_t scale = 1;
  bool rectified = false;
  Homography homography{};
  double angle = 0.0;
};

// Width and height of the copy that `transform` makes of a `width` × `height` source.
PixelPoint TransformedSize(std::int32_t width, std::int32_t height,
                           const RasterTransform& transform);

// A new raster, owned by the returned record, holding `source` transformed. Enlarging
// interpolates each channel bilinearly between pixel centres. `stop` is polled as the rows are
// made (its ReadStopped leaves nothing behind). Throws std::bad_alloc.
ImageBuffer TransformedCopy(const ImageBuffer& source, const RasterTransform& transform,
                            WorkPool* pool = nullptr, const ReadStop* stop = nullptr);

// Makes `destination` an owned copy of `source` (owned), in the pixels it already holds when they
// have the same size: a pass that overwrites its copy gets a fresh one without new pages.
void RefreshCopy(const ImageBuffer& source, ImageBuffer& destination, const ReadStop* stop);

// The point of the source that lies under point `p` of the copy (pixel centres at integers).
RealPoint MapToSource(const RasterTransform& transform, std::int32_t sourceWidth,
                      std::int32_t sourceHeight, RealPoint p);

}  // namespace kelvaro
