// The extended search's plan: which groups of attempts each copy of the picture gets and in what
// order, from the census, the probe and the outlines the attempts before found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "kelvaro/work_pool.h"
#include "recognizer/image/raster.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/turn_probe.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// Enlarged copies beyond this many pixels are not made.
inline constexpr std::int64_t kMaxCopyPixels = 24'000'000;
// The outline's upright resampling is made at this scale, with this many quiet-zone pixels a scale.
inline constexpr std::int32_t kRectifiedScale = 2;
inline constexpr std::int32_t kRectifiedMargin = 12;

// A copy that several groups of attempts read, made by the first of them to need it, on
// whichever thread that runs.
class SharedCopy {
 public:
  // `work`: the pixels making it costs, counted against the budget once, by the first group in
  // the search's order that reads it.
  SharedCopy(std::function<Raster()> make, std::int64_t work)
      : make_(std::move(make)), work_(work) {}
  SharedCopy(const SharedCopy&) = delete;
  SharedCopy& operator=(const SharedCopy&) = delete;
  // The copy's work the first time, none after; on the planning thread.
  std::int64_t TakeWork() { return std::exchange(work_, 0); }
  // A failure to make it (no memory, a stop) is every caller's: kept, as an exception must not
  // leave call_once.
  const RasterView& Get();

 private:
  std::once_flag made_;
  std::function<Raster()> make_;
  Raster raster_;
  std::exception_ptr error_;
  std::int64_t work_ = 0;
};

enum class GroupKind : std::uint8_t {
  kQuick,        // the design's pass alone, on a grey plane
  kBothSteps,    // at `threshold`, both row steps
  kAroundSplit,  // at the splitting threshold plus `threshold`
  kSplitApart,   // at the splitting threshold, when it lies apart from t0
};

// One threshold on one copy: the unit the search's attempts are run and taken up in.
struct Group {
  GroupKind kind = GroupKind::kBothSteps;
  std::shared_ptr<SharedCopy> copy;
  RasterTransform transform;
  std::int32_t threshold = 0;
  std::string_view binarizer;
  std::size_t orientation = 0;  // index into kSearchTurns
  std::int64_t copyWork = 0;    // counted with the group's first attempt
  std::int64_t viewPixels = 0;
};

// An attempt as the mirrored pass repeats it: copy, binarizer, threshold and row step.
using AttemptKey = std::tuple<std::int32_t, bool, std::string, std::int32_t, std::int32_t>;
// Per orientation, the attempts of the unmirrored pass that found an outline.
using OutlinedAttempts = std::array<std::set<AttemptKey>, kSearchTurns.size()>;

AttemptKey KeyOf(const RasterTransform& transform, std::string_view binarizer,
                 std::int32_t threshold, std::int32_t rowStep);
// Whether an unmirrored attempt on this copy (with `binarizer`, or any when empty) found an
// outline.
bool Outlined(const OutlinedAttempts& outlined, std::size_t orientation, std::int32_t scale,
              bool rectified, std::string_view binarizer);

// What the plan makes its copies from.
struct PlanSource {
  const RasterView* pristine = nullptr;
  std::int32_t t0 = 0;
  WorkPool* pool = nullptr;  // for making the copies
  const ReadStop* stop = nullptr;
  const OutlinedAttempts* outlined = nullptr;  // so far; a mirrored copy repeats only these
};

// The groups of one copy in the order they are tried: thresholds around t0 (around the middle
// grey on an enlarged copy, whose blended edges split evenly only there), the splitting
// threshold, two mild sharpenings that part blurred bars and spaces again, the local threshold.
// `quick`: first the design's pass alone on the plain copy.
std::vector<Group> PlanScale(const PlanSource& source, const RasterTransform& transform,
                             std::size_t orientation, bool quick);

// A tilted or foreshortened symbol whose outline was found but whose reading failed: its
// outline resampled to an upright rectangle at twice the size, a quiet zone around it. None
// when the outline gives no such rectangle.
std::vector<Group> PlanRectified(const PlanSource& source, const RasterTransform& turn,
                                 std::size_t orientation, const std::array<PixelPoint, 8>& outline);

// The groups of one turn (mirrored or not): its plain copy's, and its enlarged copies' as far as
// they stay within kMaxCopyPixels; a mirrored turn only on the copies where the unmirrored one
// found an outline.
struct OrientationPlan {
  std::vector<Group> plain;
  std::array<std::vector<Group>, 2> enlarged;  // twice, three times
  bool plainPlanned = false;
};
OrientationPlan PlanOrientation(const PlanSource& source, const RasterTransform& turn,
                                std::size_t orientation, bool quick);

// The quarter turn whose stacks the census shows balanced, at least kMinStackedPatterns of the
// fewer kind and leaning less than the tilt a turned copy is made for; -1 when none does.
std::int32_t PlainTurn(const PatternCensus& census);

}  // namespace kelvaro
