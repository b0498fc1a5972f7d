// Straight lines in raster coordinates and the few plane operations the locator and the reader
// build on. Pure functions; the segment sampling that reads pixels lives in segment_sampling.h.
#pragma once

#include <cstdint>

#include "recognizer/image/float_conversion.h"

namespace kelvaro {

// orientation 1: y = slope·x + intercept; orientation 2: x = slope·y + intercept.
struct Line {
  std::int32_t orientation = 1;
  double slope = 0.0;
  double intercept = 0.0;
};

Line LineThroughPoints(double x1, double y1, double x2, double y2);
double DistanceToLine(const Line& line, std::int32_t x, std::int32_t y);
double PointDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The perpendicular through the line's point whose major coordinate is t.
Line PerpendicularAt(const Line& line, double t);
// 0 and the point when found; 1 when nearly parallel, leaving x and y as they were.
std::int32_t IntersectLines(const Line& l, const Line& p, double& x, double& y);
// Nearest integer, exact halves toward zero. Inline: the segment walks round every pixel.
constexpr std::int32_t RoundToNearest(double v) {
  const std::int32_t n = TruncateToInt32(v);
  const double whole = n;
  // The rule reads "v > 0 and v > n + 0.5" and "v < 0 and v < n - 0.5". The signs need no test
  // of their own: the truncation never moves a value away from zero, and a value it wraps or
  // zeroes lies beyond every int32, so neither comparison can hold for the other sign. Both are
  // evaluated without branches. Wrapping steps: the truncation already keeps only the low 32
  // bits of huge values.
  const bool up = v > whole + 0.5;
  const bool down = v < whole - 0.5;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(up) -
                                   static_cast<std::uint32_t>(down));
}
double AbsoluteValue(double v);

}  // namespace kelvaro
