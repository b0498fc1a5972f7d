// Segment sampling, one pixel per step of the line's major coordinate.
#include "recognizer/locate/segment_sampling.h"

#include <algorithm>
#include <cstdint>

#include "recognizer/locate/float_conversion.h"
#include "recognizer/locate/runs.h"

namespace kelvaro {

namespace {

// x-major steps round, y-major steps truncate: keep the asymmetry, the samples depend on it.
template <bool kXMajor>
std::int32_t MajorPixel(double v) {
  if constexpr (kXMajor) {
    return RoundToNearest(v);
  } else {
    return TruncateToInt32(v);
  }
}

// One walk per orientation, so that the per-pixel work is the rounding and one byte's test.
template <bool kXMajor>
void WalkSegment(PDF417& object, double start, double end, const Line& w) {
  const RunSource source = RunSourceOf(object);
  const double s = end >= start ? 1.0 : -1.0;
  const std::int32_t stopAt = MajorPixel<kXMajor>(end + s);
  // Inside the raster the major coordinate moves one pixel a step, so a walk that stays inside
  // longer than this is stuck on a coordinate too large to move; end it rather than hang.
  const std::int64_t maxSteps =
      static_cast<std::int64_t>(std::max(source.width, source.height)) + 2;
  // The colour of the pixel at step g; false past the far end or outside the raster.
  const auto darkAt = [&](std::int64_t g, std::uint8_t& dark) {
    const std::int32_t major = MajorPixel<kXMajor>(start + s * static_cast<double>(g));
    if (major == stopAt) return false;
    const std::int32_t minor = RoundToNearest(w.slope * major + w.intercept);
    const std::int32_t x = kXMajor ? major : minor;
    const std::int32_t y = kXMajor ? minor : major;
    if (!source.Inside(x, y)) return false;
    dark = source.DarkAt(x, y);
    return true;
  };
  std::uint8_t dark = 0;
  if (!darkAt(-1, dark)) return;
  RunTableBuilder runs(object, dark);
  for (std::int64_t g = 0; g + 1 < maxSteps && darkAt(g, dark) && runs.Add(dark); ++g) {
  }
  runs.Finish();
}

}  // namespace

void SampleSegmentRuns(PDF417& object, double xs, double ys, double xe, double ye, const Line& w) {
  object.runCount = 0;
  if (w.orientation == 1) {
    WalkSegment<true>(object, xs, xe, w);
  } else {
    WalkSegment<false>(object, ys, ye, w);
  }
}

}  // namespace kelvaro
