// How far a picture's symbol is tilted from the nearest quarter turn: start and stop patterns
// found on scan lines, chained from line to line, lean as the symbol's columns do.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/image/image_buffer.h"

namespace kelvaro {

// `angle`: degrees (in the sense of RotatedCopy, -45 to 45) that turn the symbol onto a quarter
// turn. `support`: chains of both patterns that agree on it, the fewer kind (0 when one kind far
// outnumbers the other, as texture gives it).
struct TiltEstimate {
  double angle = 0.0;
  std::int32_t support = 0;
};

// Scans groups of close lines across, along and diagonally over the picture, both ways, at a
// threshold halfway between its ink and paper; a pattern found on several lines in a row leans by
// the symbol's tilt. The direction with the most support gives the estimate.
// `stop` is polled as the lines are taken and scanned.
TiltEstimate EstimateTilt(const ImageBuffer& raster, const ReadStop* stop = nullptr);

}  // namespace kelvaro
