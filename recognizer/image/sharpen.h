// A mild sharpening for blurred pictures: each channel pushed away from the mean of the square
// around it by as much as it differs from it, so that blurred bars and spaces part again.
#pragma once

#include <cstdint>

#include "kelvaro/work_pool.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// A new raster, owned by the returned record: every byte v of `source` becomes
// v + (v − m), clamped to 0..255, where m is the integer mean of that channel over the
// (2 `radius` + 1)² square around the pixel, the edge pixels repeated outside. `stop` is polled
// as the rows are made. Throws std::bad_alloc.
ImageBuffer SharpenedCopy(const ImageBuffer& source, std::int32_t radius, WorkPool* pool = nullptr,
                          const ReadStop* stop = nullptr);

}  // namespace kelvaro
