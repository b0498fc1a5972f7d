// Segment sampling, one pixel per step of the line's major coordinate.
#include "recognizer/locate/segment_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "recognizer/image/float_conversion.h"
#include "recognizer/locate/run_blocks.h"
#include "recognizer/locate/runs.h"

namespace kelvaro {

namespace {

#ifdef KELVARO_RUN_BLOCKS
using run_blocks::kBlockPixels;
using run_blocks::TakeBlocks;
#endif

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

  // Whether the pixels are counted; then the next call's pixel is `Next()`, and each call after
  // it moves one pixel in the walk's direction.
  bool Counted() const { return counted_; }
  std::int32_t Next() const { return counter_; }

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

// Whether rows can be found by stretches along an x-major walk from `first` over at most
// `maxSteps` pixels: finite line, rows well inside the int32 range, so the rounded row moves
// monotonically with x.
bool RowsMoveMonotonically(double slope, double intercept, std::int32_t first,
                           std::int64_t maxSteps) {
  if (!std::isfinite(slope) || !std::isfinite(intercept)) return false;
  const double reach = std::fabs(static_cast<double>(first)) + static_cast<double>(maxSteps) + 1.0;
  return std::fabs(slope) * reach + std::fabs(intercept) < 0x1p30;
}

// The last step k < `available` of an x-major walk from `x` whose row `rowAt` gives is still
// `y`, the row of step 0; the row is monotone in x. The guess from the line (`rise` a step) is
// checked and corrected by halving below it or doubling above it, so a wrong guess costs time,
// never a different stretch.
// `perRise` is 1 / `rise`: a product costs less than a quotient, and the guess need not be exact.
template <typename RowAt>
[[gnu::always_inline]] inline std::int64_t LastInRow(const RowAt& rowAt, std::int64_t x,
                                                     std::int32_t step, std::int32_t y, double rise,
                                                     double perRise, std::int64_t available) {
  const auto rowOfStep = [&](std::int64_t k) { return rowAt(x + step * k); };
  double guess = static_cast<double>(available - 1);
  if (rise != 0.0) {
    const double edge = rise > 0.0 ? y + 0.5 : y - 0.5;
    const double ahead = (edge - rowAt.Value(x)) * perRise;  // NaN and beyond the ends are clamped
    if (ahead < guess) guess = ahead;
    if (!(guess > 0.0)) guess = 0.0;
  }
  // Not negative, so the truncation is the floor.
  std::int64_t last = static_cast<std::int64_t>(guess);
  if (rowOfStep(last) != y) {
    std::int64_t different = last;  // the row of step 0 is y
    last = 0;
    while (different - last > 1) {
      const std::int64_t middle = last + (different - last) / 2;
      (rowOfStep(middle) == y ? last : different) = middle;
    }
    return last;
  }
  std::int64_t probe = 1;
  while (last + probe < available && rowOfStep(last + probe) == y) {
    last += probe;
    probe *= 2;
  }
  while (probe > 1) {
    probe /= 2;
    if (last + probe < available && rowOfStep(last + probe) == y) last += probe;
  }
  return last;
}

// The rounded row of an x-major line at pixel x, as the walk computes it per pixel.
struct RowOfLine {
  double slope;
  double intercept;
  double Value(std::int64_t x) const { return slope * static_cast<std::int32_t>(x) + intercept; }
  std::int32_t operator()(std::int64_t x) const { return RoundToNearest(Value(x)); }
};

// One walk per orientation and kind of picture, so that the per-pixel work is the rounding and
// one byte's test.
template <bool kXMajor, bool kGrey>
void WalkSegment(const RunReader& reader, double start, double end, const Line& w) {
  const RunSource& source = reader.source;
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
  // Along a row-major walk the row seldom changes: find it only when it does.
  const auto enterRow = [&](std::int32_t y) {
    if (y == rowY) return;
    if constexpr (kGrey) {
      if (filled[y] == 0) {
        FillGreyRow(*source.grey, *source.image, y);
        reader.stop.Add(static_cast<std::int64_t>(width));
      }
    }
    row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    rowY = y;
  };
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
    enterRow(y);
    dark = row[static_cast<std::ptrdiff_t>(x) * kStep] > lightAbove ? 0 : 1;
    return true;
  };
  std::uint8_t dark = 0;
  if (!darkAt(-1.0, dark)) return;
  RunTableBuilder runs(reader.runs, dark);
  if constexpr (kXMajor) {
    if (majors.Counted() && RowsMoveMonotonically(slope, intercept, majors.Next(), maxSteps)) {
      const std::int32_t step = s > 0 ? 1 : -1;
      const std::int32_t first = majors.Next();  // the pixel of step 0
      // Where the row changes is found exactly rather than per pixel: the rounded row of
      // slope·x + intercept, as computed per pixel, is monotone in x, so a stretch whose ends
      // share a row is all in that row.
      const RowOfLine rowAt{slope, intercept};
      const double rise = slope * step;
      const double perRise = 1.0 / rise;
#ifdef KELVARO_RUN_BLOCKS
      const bool useAvx2 = __builtin_cpu_supports("avx2");
#endif
      std::int64_t g = 0;
      for (bool more = true; more;) {
        const std::int64_t x = first + std::int64_t{step} * g;
        std::int64_t available = maxSteps - 1 - g;
        if (const std::int64_t toStop = (stopAt - x) * step; toStop >= 0) {
          available = std::min(available, toStop);
        }
        if (x < 0 || x >= static_cast<std::int64_t>(width)) break;
        available = std::min(available, step > 0 ? static_cast<std::int64_t>(width) - x : x + 1);
        if (available <= 0) break;
        const std::int32_t y = rowAt(x);
        if (static_cast<std::uint32_t>(y) >= height) break;
        enterRow(y);
        const std::int64_t last = LastInRow(rowAt, x, step, y, rise, perRise, available);
        const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * kStep;
        const std::ptrdiff_t advance = step * kStep;
        // Runs of one colour are counted in one sweep; each change starts a run.
        std::int64_t k = 0;
        while (k <= last) {
#ifdef KELVARO_RUN_BLOCKS
          if (useAvx2 && last + 1 - k >= kBlockPixels) {
            const std::int64_t used =
                step > 0 ? TakeBlocks<kGrey, true>(runs, pixel, last + 1 - k, lightAbove, more)
                         : TakeBlocks<kGrey, false>(runs, pixel, last + 1 - k, lightAbove, more);
            k += used;
            pixel += used * advance;
            if (!more) break;
            continue;
          }
#endif
          const std::int64_t from = k;
          if (runs.Dark() != 0) {
            while (k <= last && *pixel <= lightAbove) ++k, pixel += advance;
          } else {
            while (k <= last && *pixel > lightAbove) ++k, pixel += advance;
          }
          runs.Extend(static_cast<std::int32_t>(k - from));
          if (k > last) break;
          if (!runs.Add(runs.Dark() != 0 ? 0 : 1)) {
            more = false;
            break;
          }
          ++k;
          pixel += advance;
        }
        g += k;
      }
      runs.Finish();
      reader.stop.Add(g);
      return;
    }
  }
  double steps = 0.0;
  std::int64_t g = 0;
  for (; g + 1 < maxSteps && darkAt(steps, dark) && runs.Add(dark); ++g) {
    steps += 1.0;
  }
  runs.Finish();
  reader.stop.Add(g);
}

}  // namespace

void SampleSegmentRuns(const RunReader& reader, double xs, double ys, double xe, double ye,
                       const Line& w) {
  reader.runs.runCount = 0;
  const bool grey = reader.source.grey != nullptr;
  if (w.orientation == 1) {
    grey ? WalkSegment<true, true>(reader, xs, xe, w) : WalkSegment<true, false>(reader, xs, xe, w);
  } else {
    grey ? WalkSegment<false, true>(reader, ys, ye, w)
         : WalkSegment<false, false>(reader, ys, ye, w);
  }
}

}  // namespace kelvaro
