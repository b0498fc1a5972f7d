// A minimal GIF writer for test pictures (Qt reads GIF but cannot write it): grey levels from
// the green channel, LZW codes kept at 9 bits by a clear code before the table grows.
#pragma once

#include <string>

#include "recognizer/image/raster.h"

namespace kelvaro::testing {

// Writes `raster` (bottom-up rows) as a GIF file; false when the file cannot be written.
bool WriteGif(const Raster& raster, const std::string& path);

}  // namespace kelvaro::testing
