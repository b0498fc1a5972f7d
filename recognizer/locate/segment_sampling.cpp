// Segment sampling, one pixel per step of the line's major coordinate.
#include "recognizer/locate/segment_sampling.h"

#include <algorithm>
#include <cstdint>

#include "recognizer/locate/float_conversion.h"
#include "recognizer/locate/runs.h"

namespace kelvaro {

void SampleSegmentRuns(PDF417& object, double xs, double ys, double xe, double ye, const Line& w) {
  object.runCount = 0;
  const bool xMajor = w.orientation == 1;
  const double start = xMajor ? xs : ys;
  const double end = xMajor ? xe : ye;
  const double s = end >= start ? 1.0 : -1.0;
  // x-major steps round, y-major steps truncate: keep the asymmetry, the samples depend on it.
  const auto toPixel = [xMajor](double v) {
    return xMajor ? RoundToNearest(v) : TruncateToInt32(v);
  };
  const std::int32_t stopAt = toPixel(end + s);
  // Inside the raster the major coordinate moves one pixel a step, so a walk that stays inside
  // longer than this is stuck on a coordinate too large to move; end it rather than hang.
  const std::int64_t maxSteps =
      static_cast<std::int64_t>(std::max(object.image.width, object.image.height)) + 2;
  for (std::int64_t g = -1; g + 1 < maxSteps; ++g) {
    const std::int32_t major = toPixel(start + s * static_cast<double>(g));
    if (major == stopAt) return;
    const std::int32_t minor = RoundToNearest(w.slope * major + w.intercept);
    const std::int32_t x = xMajor ? major : minor;
    const std::int32_t y = xMajor ? minor : major;
    if (AppendRunPixel(object, static_cast<std::int32_t>(g + 1), x, y) >= kRunTableFull) return;
  }
}

}  // namespace kelvaro
