// The extended search's route for symbols tilted between the quarter turns: the picture turned
// upright by the angle the probe supports, and the search's passes run on that copy.
#pragma once

#include <cstdint>
#include <functional>

#include "recognizer/image/image_buffer.h"
#include "recognizer/search/extended_search.h"

namespace kelvaro {

// The search on one raster (its turns, copies and passes), reporting through the given hooks.
using RasterSearch = std::function<ExtendedOutcome(const ImageBuffer&, ExtendedHooks&)>;

struct AngleRoutes {
  RasterSearch first;   // on the picture before the tilt probe; may be empty
  RasterSearch turned;  // on a copy turned upright by the probe's tilt
  RasterSearch plain;   // on the picture after the turned copy
};

// Runs `routes.first` on `pristineFramed`, then `routes.turned` on a copy of it turned upright by
// the probe's tilt when the probe finds a symbol tilted well off the quarter turns, then
// `routes.plain` on `pristineFramed` itself, until one reads. Attempts on the turned copy report
// its angle; attempt numbers carry on across all three. The outcome maps back to
// `pristineFramed`. Throws std::bad_alloc.
ExtendedOutcome RunWithAngles(const ImageBuffer& pristineFramed, ExtendedHooks& hooks,
                              const AngleRoutes& routes);

}  // namespace kelvaro
