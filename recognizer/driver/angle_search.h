// The extended search's route for symbols tilted between the quarter turns: the picture turned
// upright by the angle the probe supports, and the search's passes run on that copy.
#pragma once

#include <cstdint>
#include <functional>

#include "recognizer/driver/extended_search.h"
#include "recognizer/driver/image_buffer.h"

namespace kelvaro {

// The search on one raster (its turns, copies and passes), reporting through the given hooks.
using RasterSearch = std::function<ExtendedOutcome(const ImageBuffer&, ExtendedHooks&)>;

// Runs `search` on a copy of `pristineFramed` turned upright by the probe's tilt, when the probe
// finds a symbol tilted well off the quarter turns, then on `pristineFramed` itself. Attempts on
// the turned copy report its angle; attempt numbers carry on across both. The outcome maps back
// to `pristineFramed`. Throws std::bad_alloc.
ExtendedOutcome RunWithAngles(const ImageBuffer& pristineFramed, ExtendedHooks& hooks,
                              const RasterSearch& search);

}  // namespace kelvaro
