// Plane operations on lines in raster coordinates.
#include "recognizer/locate/geometry.h"

#include <cmath>
#include <cstdint>

namespace kelvaro {

namespace {

// Below this a slope counts as zero: the line is taken as exactly horizontal or vertical.
constexpr double kFlatSlope = 0.01;
constexpr double kParallelDenominator = 0.01;
constexpr double kPerpendicularSlope = 1e-7;
constexpr double kPerpendicularRun = 10.0;

// The perpendicular distance from the two axis-parallel gaps of a point to a sloped line.
double DistanceFromGaps(double along, double across) {
  if (along == 0.0 && across == 0.0) return 0.0;
  return along * across / std::sqrt(along * along + across * across);
}

}  // namespace

Line LineThroughPoints(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  if (AbsoluteValue(dy) > AbsoluteValue(dx)) {
    const double slope = (x2 - x1) / (y2 - y1);
    return Line{2, slope, x1 - y1 * slope};
  }
  const double slope = (y2 - y1) / (x2 - x1);
  return Line{1, slope, y1 - x1 * slope};
}

double DistanceToLine(const Line& line, std::int32_t x, std::int32_t y) {
  const double m = line.slope;
  const double c = line.intercept;
  const double px = x;
  const double py = y;
  if (line.orientation == 1) {
    if (AbsoluteValue(m) < kFlatSlope) return AbsoluteValue(py - c);
    return DistanceFromGaps(AbsoluteValue((py - c) / m - px), AbsoluteValue(m * px + c - py));
  }
  if (AbsoluteValue(m) < kFlatSlope) return AbsoluteValue(px - c);
  return DistanceFromGaps(AbsoluteValue(m * py + c - px), AbsoluteValue((px - c) / m - py));
}

double PointDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const double dx = static_cast<double>(x1) - static_cast<double>(x2);
  const double dy = static_cast<double>(y1) - static_cast<double>(y2);
  return std::sqrt(dx * dx + dy * dy);
}

Line PerpendicularAt(const Line& line, double t) {
  const double m = line.slope;
  const double foot = m * t + line.intercept;
  const bool sloped = m > kPerpendicularSlope || m < -kPerpendicularSlope;
  if (line.orientation == 1) {
    if (sloped)
      return LineThroughPoints(t, foot, t + kPerpendicularRun, foot - kPerpendicularRun / m);
    return Line{2, 0.0, t};
  }
  if (sloped)
    return LineThroughPoints(foot, t, foot - kPerpendicularRun / m, t + kPerpendicularRun);
  return Line{1, 0.0, t};
}

std::int32_t IntersectLines(const Line& l, const Line& p, double& x, double& y) {
  const double mL = l.slope;
  const double cL = l.intercept;
  const double mP = p.slope;
  const double cP = p.intercept;
  const bool sameOrientation = l.orientation == p.orientation;
  const double d = sameOrientation ? mL - mP : 1.0 - mL * mP;
  if (AbsoluteValue(d) < kParallelDenominator) return 1;
  if (sameOrientation) {
    const double major = (cP - cL) / d;
    const double minor = mL * major + cL;
    if (l.orientation == 1) {
      x = major;
      y = minor;
    } else {
      y = major;
      x = minor;
    }
    return 0;
  }
  if (l.orientation == 1) {
    y = (mL * cP + cL) / d;
    x = mP * y + cP;
  } else {
    y = (mP * cL + cP) / d;
    x = mL * y + cL;
  }
  return 0;
}

double AbsoluteValue(double v) {
  return std::fabs(v);
}

}  // namespace kelvaro
