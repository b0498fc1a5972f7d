// Segment sampling, one pixel per step of the line's major coordinate.
#include "recognizer/locate/segment_sampling.h"

#include <algorithm>
#include <cmath>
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

// The major pixels of a walk, one per step g = -1, 0, 1, …: MajorPixel(start + s·g) as the
// walk's own doubles give it. When every value stays well inside the int32 range and farther
// from where the pixel changes (a half for the rounding, an integer for the truncation) than one
// addition can err, the pixels are counted instead: nearest integers and floors move exactly
// with the step, and a truncation is the floor, plus one below zero for a value that is not
// whole. Otherwise each step is computed.
template <bool kXMajor>
class MajorSteps {
 public:
  MajorSteps(double start, double s, std::int64_t maxSteps) : start_(start), s_(s) {
    // Below 2^31 an addition errs by at most 2^-23; the margin stays well above that and above
    // the error of the fraction itself.
    constexpr double kMargin = 0x1p-20;
    const double first = start + s * -1.0;
    const double fraction = start - std::floor(start);
    notWhole_ = fraction != 0.0;
    if (!(std::fabs(start) < 0x1p30) || maxSteps > (std::int64_t{1} << 29)) {
      counted_ = false;
    } else if constexpr (kXMajor) {
      counted_ = std::fabs(fraction - 0.5) > kMargin;
      counter_ = RoundToNearest(first);
    } else {
      counted_ = !notWhole_ || (fraction > kMargin && fraction < 1.0 - kMargin);
      counter_ = static_cast<std::int32_t>(std::floor(first));
    }
    step_ = s > 0 ? 1 : -1;
  }

  // The pixel of step g, where `steps` is g as a double; calls come for g = -1, 0, 1, … in turn.
  std::int32_t At(double steps) {
    if (!counted_) return MajorPixel<kXMajor>(start_ + s_ * steps);
    const std::int32_t counter = counter_;
    counter_ += step_;
    if constexpr (kXMajor) {
      return counter;
    } else {
      return counter + static_cast<std::int32_t>(counter < 0 && notWhole_);
    }
  }

 private:
  double start_;
  double s_;
  bool counted_ = false;
  bool notWhole_ = false;
  std::int32_t counter_ = 0;
  std::int32_t step_ = 1;
};

// One walk per orientation and kind of picture, so that the per-pixel work is the rounding and
// one byte's test.
template <bool kXMajor, bool kGrey>
void WalkSegment(PDF417& object, const RunSource& source, double start, double end, const Line& w) {
  if (source.width <= 0 || source.height <= 0) return;
  // Held in locals: the run table's byte stores could otherwise alias everything read per pixel.
  const double slope = w.slope;
  const double intercept = w.intercept;
  const std::uint8_t* const pixels = source.pixels;
  const std::ptrdiff_t stride = source.stride;
  const auto width = static_cast<std::uint32_t>(source.width);
  const auto height = static_cast<std::uint32_t>(source.height);
  const std::uint8_t lightAbove = source.lightAbove;
  const std::uint8_t* const filled = kGrey ? source.grey->rowFilled.data() : nullptr;
  constexpr std::ptrdiff_t kStep = kGrey ? 1 : 3;

  const double s = end >= start ? 1.0 : -1.0;
  const std::int32_t stopAt = MajorPixel<kXMajor>(end + s);
  // Inside the raster the major coordinate moves one pixel a step, so a walk that stays inside
  // longer than this is stuck on a coordinate too large to move; end it rather than hang.
  const std::int64_t maxSteps = static_cast<std::int64_t>(std::max(width, height)) + 2;
  MajorSteps<kXMajor> majors(start, s, maxSteps);
  std::int32_t rowY = -1;
  const std::uint8_t* row = nullptr;
  // The colour of the pixel at step g (`steps` holds g as a double, counted exactly); false
  // past the far end or outside the raster.
  const auto darkAt = [&](double steps, std::uint8_t& dark) {
    const std::int32_t major = majors.At(steps);
    if (major == stopAt) return false;
    const std::int32_t minor = RoundToNearest(slope * major + intercept);
    const std::int32_t x = kXMajor ? major : minor;
    const std::int32_t y = kXMajor ? minor : major;
    // Negative coordinates wrap to values beyond the sides.
    if (static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height) {
      return false;
    }
    // Along a row-major walk the row seldom changes: find it only when it does.
    if (y != rowY) {
      if constexpr (kGrey) {
        if (filled[y] == 0) {
          FillGreyRow(*source.grey, *source.image, y);
          object.stop.Add(static_cast<std::int64_t>(width));
        }
      }
      row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      rowY = y;
    }
    dark = row[static_cast<std::ptrdiff_t>(x) * kStep] > lightAbove ? 0 : 1;
    return true;
  };
  std::uint8_t dark = 0;
  if (!darkAt(-1.0, dark)) return;
  RunTableBuilder runs(object, dark);
  double steps = 0.0;
  std::int64_t g = 0;
  for (; g + 1 < maxSteps && darkAt(steps, dark) && runs.Add(dark); ++g) {
    steps += 1.0;
  }
  runs.Finish();
  object.stop.Add(g);
}

}  // namespace

void SampleSegmentRuns(PDF417& object, double xs, double ys, double xe, double ye, const Line& w) {
  object.runCount = 0;
  const RunSource source = RunSourceOf(object);
  const bool grey = source.grey != nullptr;
  if (w.orientation == 1) {
    grey ? WalkSegment<true, true>(object, source, xs, xe, w)
         : WalkSegment<true, false>(object, source, xs, xe, w);
  } else {
    grey ? WalkSegment<false, true>(object, source, ys, ye, w)
         : WalkSegment<false, false>(object, source, ys, ye, w);
  }
}

}  // namespace kelvaro
