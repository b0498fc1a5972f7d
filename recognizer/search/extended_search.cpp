// The extended attempts in order: a probe ranks the turns by stacked start and stop patterns, then
// per turn passes on the plain, locally thresholded, resampled-upright and enlarged copies.
#include "recognizer/search/extended_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/image/local_binarize.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/caught_reason.h"
#include "recognizer/pass/grouped_pass.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/angle_search.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/correction_trust.h"
#include "recognizer/search/look_ahead.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/threads/task_set.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kSampleLineCount = 30;
// About this many scan rows over the raster: fine enough for a symbol a tenth of the picture
// high, coarse enough that a tall symbol does not fill the candidate table before its end.
constexpr std::int32_t kScanRows = 90;
constexpr std::int32_t kCoarsestRowStep = 20;
// Enlarged copies beyond this many pixels are not made.
constexpr std::int64_t kMaxCopyPixels = 24'000'000;
constexpr std::int32_t kLocalRadius = 20;
constexpr std::int32_t kLocalOffset = 8;
// Along a line alone: a narrow mean follows steep light, a wide one keeps the start pattern's
// bar of 8 wide modules dark.
constexpr std::array<std::int32_t, 2> kLineLocalRadii{20, 40};
constexpr std::array<std::int32_t, 3> kThresholdOffsets{0, -20, 20};
constexpr std::array<std::int32_t, 4> kTurns{0, 180, 90, 270};
constexpr std::array<std::int32_t, 2> kSharpenRadii{1, 2};
constexpr std::array<std::string_view, 2> kSharpenedBinarizers{kSharpened1Binarizer,
                                                               kSharpened2Binarizer};
constexpr std::int32_t kRectifiedScale = 2;
constexpr std::int32_t kRectifiedMargin = 12;
// The probe scans every third line of a small picture and every fourth of a large one, whose
// symbols are rarely lower than 12 px and whose probe must stay cheap beside twenty passes.
constexpr std::int32_t kProbeRowStep = 3;
constexpr std::int32_t kLargeProbeRowStep = 4;
constexpr std::int64_t kLargePicturePixels = 1'000'000;
constexpr std::int32_t kProbeBand = 30;
constexpr std::int32_t kMinStackedPatterns = 2;
// tan 7°: below this tilt the passes read the picture as it lies.
constexpr double kPlainLean = 0.1228;
// The splitting threshold gets attempts of its own at scale 1 when this far from t0.
constexpr std::int32_t kSplitDistance = 10;
// A sharpened or locally thresholded copy costs about this many passes over its pixels to make.
constexpr std::int64_t kFilterPasses = 2;
// The probe's lines of all four turns, split three ways, cost about one pass over the picture.
constexpr std::int64_t kProbePasses = 1;

// The grey level that best splits the picture's histogram into two classes (Otsu's criterion):
// the middle between ink and paper, where an enlarged copy's blended edges divide evenly.
std::int32_t SplittingThreshold(const ImageBuffer& raster, const ReadStop* stop) {
  std::array<std::int64_t, 256> histogram{};
  StopMeter meter(stop);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    meter.Add(raster.width);
    const std::uint8_t* row =
        raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (std::int32_t x = 0; x < raster.width; ++x) {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      ++histogram[static_cast<std::size_t>(GreyValue(p[0], p[1], p[2]))];
    }
  }
  double total = 0.0;
  double weighted = 0.0;
  for (std::size_t g = 0; g < histogram.size(); ++g) {
    total += static_cast<double>(histogram[g]);
    weighted += static_cast<double>(g) * static_cast<double>(histogram[g]);
  }
  double below = 0.0;
  double belowWeighted = 0.0;
  double best = -1.0;
  std::int32_t first = 128;
  std::int32_t last = 128;
  for (std::size_t g = 0; g < histogram.size(); ++g) {
    below += static_cast<double>(histogram[g]);
    belowWeighted += static_cast<double>(g) * static_cast<double>(histogram[g]);
    const double above = total - below;
    if (below == 0.0 || above == 0.0) continue;
    const double meanBelow = belowWeighted / below;
    const double meanAbove = (weighted - belowWeighted) / above;
    const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    // Empty grey levels between the classes tie; the middle of the tie is the split.
    if (spread > best * (1.0 + 1e-12)) {
      best = spread;
      first = static_cast<std::int32_t>(g);
      last = first;
    } else if (spread >= best * (1.0 - 1e-12)) {
      last = static_cast<std::int32_t>(g);
    }
  }
  return (first + last) / 2;
}

// Writes the lines of ScanLines into `lines`, made for them.
void TakeScanLines(const ImageBuffer& binary, std::int32_t turn, std::int32_t step,
                   ImageBuffer& lines, const ReadStop* stop) {
  const std::int32_t length = lines.width;
  const std::int32_t count = lines.height;
  StopMeter meter(stop);
  const auto pixelStride = static_cast<std::ptrdiff_t>(binary.stride);
  for (std::int32_t k = 0; k < count; ++k) {
    meter.Add(length);
    std::uint8_t* row =
        lines.pixels + static_cast<std::size_t>(k) * static_cast<std::size_t>(lines.stride);
    const std::int32_t line = k * step + step / 2;
    // Where the line starts in the raster and how far one pixel along it moves (see Turned).
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::ptrdiff_t advance = 3;
    switch (turn) {
      case 90:
        x0 = binary.width - 1 - line;
        advance = pixelStride;
        break;
      case 180:
        x0 = binary.width - 1;
        y0 = binary.height - 1 - line;
        advance = -3;
        break;
      case 270:
        x0 = line;
        y0 = binary.height - 1;
        advance = -pixelStride;
        break;
      default:
        y0 = line;
        break;
    }
    const std::uint8_t* from =
        binary.pixels + static_cast<std::size_t>(y0) * static_cast<std::size_t>(binary.stride) +
        3 * static_cast<std::size_t>(x0);
    for (std::int32_t x = 0; x < length; ++x, from += advance) {
      std::memcpy(row + 3 * static_cast<std::size_t>(x), from, 3);
    }
  }
}

// Every `step`-th scan line of `binary` turned by `turn`, one line a row: the rows a pass on the
// turned copy would scan at that step, without turning the whole raster.
ImageBuffer ScanLines(const ImageBuffer& binary, std::int32_t turn, std::int32_t step,
                      const ReadStop* stop) {
  const bool columns = turn == 90 || turn == 270;
  const std::int32_t length = columns ? binary.height : binary.width;
  const std::int32_t across = columns ? binary.width : binary.height;
  const std::int32_t count = std::max(1, across / step);
  const std::int64_t stride = StrideForWidth(length);
  return Filled(ImageBuffer{AllocatePixels(stride * count), length,
                            static_cast<std::int32_t>(stride), count, 1},
                [&](ImageBuffer& lines) { TakeScanLines(binary, turn, step, lines, stop); });
}

std::int32_t RowStepFor(const ImageBuffer& raster) {
  return std::clamp(raster.height / kScanRows, kFineRowStep, kCoarsestRowStep);
}

// The quarter turn whose stacks the census shows balanced, at least kMinStackedPatterns of the
// fewer kind and leaning less than the tilt a turned copy is made for; -1 when none does.
std::int32_t PlainTurn(const PatternCensus& census) {
  std::int32_t best = -1;
  std::int32_t bestScore = kMinStackedPatterns - 1;
  for (std::size_t i = 0; i < kCensusTurns.size(); ++i) {
    const std::int32_t fewer = std::min(census.stacked[i][0], census.stacked[i][1]);
    const std::int32_t more = std::max(census.stacked[i][0], census.stacked[i][1]);
    const std::int32_t score = 2 * more > kMaxStackImbalance * fewer ? 0 : fewer;
    if (score > bestScore && std::abs(census.lean[i]) < kPlainLean) {
      best = kCensusTurns[i];
      bestScore = score;
    }
  }
  return best;
}

struct OwnedRaster {
  ImageBuffer buffer{};
  OwnedRaster() = default;
  explicit OwnedRaster(ImageBuffer b) : buffer(b) {}
  OwnedRaster(const OwnedRaster&) = delete;
  OwnedRaster& operator=(const OwnedRaster&) = delete;
  OwnedRaster& operator=(OwnedRaster&& other) noexcept {
    std::swap(buffer, other.buffer);
    return *this;
  }
  ~OwnedRaster() { ReleaseImageBuffer(buffer); }
};

// The buffer handed over, no longer released here.
ImageBuffer Release(OwnedRaster& raster) {
  ImageBuffer buffer = raster.buffer;
  raster.buffer = ImageBuffer{};
  return buffer;
}

// A copy that several groups of attempts read, made by the first of them to need it, on
// whichever thread that runs.
class SharedCopy {
 public:
  // `work`: the pixels making it costs, counted against the budget once, by the first group in
  // the search's order that reads it.
  SharedCopy(std::function<ImageBuffer()> make, std::int64_t work)
      : make_(std::move(make)), work_(work) {}
  // The copy's work the first time, none after; on the planning thread.
  std::int64_t TakeWork() { return std::exchange(work_, 0); }
  // A failure to make it (no memory, a stop) is every caller's: kept, as an exception must not
  // leave call_once.
  const ImageBuffer& Get() {
    std::call_once(made_, [this] {
      try {
        raster_ = OwnedRaster(make_());
      } catch (...) {
        error_ = std::current_exception();
      }
      make_ = nullptr;
    });
    if (error_) std::rethrow_exception(error_);
    return raster_.buffer;
  }

 private:
  std::once_flag made_;
  std::function<ImageBuffer()> make_;
  OwnedRaster raster_;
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
  std::size_t orientation = 0;
  std::int64_t copyWork = 0;  // counted with the group's first attempt
  std::int64_t viewPixels = 0;
};

struct Slot {
  Group group;
  bool launched = false;  // begun on the pool
  bool ranHere = false;   // not begun on the pool in time: run by the owner when it came to it
  std::size_t task = 0;
  std::vector<AttemptRecord> attempts;  // run on the pool
  std::exception_ptr error;
};
using Batch = std::vector<std::unique_ptr<Slot>>;

struct StopOnExit {
  std::atomic<bool>& flag;
  explicit StopOnExit(std::atomic<bool>& f) : flag(f) {}
  StopOnExit(const StopOnExit&) = delete;
  StopOnExit& operator=(const StopOnExit&) = delete;
  ~StopOnExit() { flag = true; }
};

// An attempt as the mirrored pass repeats it: copy, binarizer, threshold and row step.
using AttemptKey = std::tuple<std::int32_t, bool, std::string, std::int32_t, std::int32_t>;

AttemptKey KeyOf(const RasterTransform& transform, std::string_view binarizer,
                 std::int32_t threshold, std::int32_t rowStep) {
  return {transform.scale, transform.rectified, std::string(binarizer), threshold, rowStep};
}

class Search {
 public:
  // `work`: an object to work in, kept by the caller; else the search makes its own.
  Search(const ImageBuffer& pristine, std::int32_t t0, PDF417* work = nullptr)
      : pristine_(pristine), t0_(t0) {
    if (work == nullptr) {
      owned_ = std::make_unique<PDF417>();
      work = owned_.get();
    }
    object_ = work;
  }

  // The twenty attempts all outlined the picture's upright symbol and read none.
  void PutFineModulesFirst() { fineFirst_ = true; }

  // The passes of one turn alone, before any probe: the census showed it plainly.
  ExtendedOutcome RunTurn(ExtendedHooks& hooks, std::int32_t degrees) {
    Begin(hooks);
    for (std::size_t i = 0; i < kTurns.size(); ++i) {
      if (kTurns[i] != degrees) continue;
      done_[i] = true;
      RunOrientation(RasterTransform{kTurns[i], false, 1}, i, true);
    }
    return outcome_;
  }

  ExtendedOutcome Run(ExtendedHooks& hooks) {
    Begin(hooks);
    if (hooks.cancelled && hooks.cancelled()) return outcome_;
    if (hooks.budget != nullptr) hooks.budget->Spend(kProbePasses * PicturePixels());
    // How strongly each orientation shows stacked start and stop patterns, on the plain
    // threshold at t0 and on a local one along the line together (fine modules can merge under
    // the local one, a dim side can vanish under the plain one). Only the probe's scan lines
    // are copied and binarized, not the picture.
    // A symbol stacks both patterns on most of its rows and about alike; texture stacks a few,
    // mostly of one kind. Each binarization is judged alone and all of them together.
    const auto balanced = [](const std::array<std::int32_t, 2>& stacked) {
      const std::int32_t fewer = std::min(stacked[0], stacked[1]);
      const std::int32_t more = std::max(stacked[0], stacked[1]);
      return 2 * more > kMaxStackImbalance * fewer ? 0 : fewer;
    };
    std::array<std::int32_t, kTurns.size()> score{};
    const std::int32_t probeStep =
        static_cast<std::int64_t>(pristine_.width) * pristine_.height > kLargePicturePixels
            ? kLargeProbeRowStep
            : kProbeRowStep;
    for (std::size_t i = 0; i < kTurns.size(); ++i) {
      OwnedRaster lines(ScanLines(pristine_, kTurns[i], probeStep, Stop()));
      std::array<std::int32_t, 2> all{};
      const auto judge = [&](const ImageBuffer& binary) {
        std::array<std::int32_t, 2> stacked{};
        StackedPatterns(binary, stacked);
        score[i] = std::max(score[i], balanced(stacked));
        all[0] += stacked[0];
        all[1] += stacked[1];
      };
      {
        OwnedRaster local(TransformedCopy(lines.buffer, RasterTransform{}, nullptr, Stop()));
        LocalBinarizeAlongRows(lines.buffer, local.buffer, kLineLocalRadii, kLocalOffset, judge,
                               Stop());
      }
      PlainBinarize(lines.buffer, ClampThreshold(t0_));
      judge(lines.buffer);
      score[i] = std::max(score[i], balanced(all));
    }
    if (*std::max_element(score.begin(), score.end()) < kMinStackedPatterns) return outcome_;

    // Strongest orientation first; none without a stack of both patterns.
    std::array<std::size_t, kTurns.size()> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(),
                     [&score](std::size_t a, std::size_t b) { return score[a] > score[b]; });
    for (bool mirrored : {false, true}) {
      for (std::size_t i : order) {
        if (score[i] < kMinStackedPatterns) continue;
        // A mirrored copy shows the same patterns; it is worth trying only where an outline was
        // found and its reading failed, and then only the attempts that found one.
        if (mirrored ? !outlined_[i] : done_[i]) continue;
        if (RunOrientation(RasterTransform{kTurns[i], mirrored, 1}, i)) return outcome_;
        if (stopped_) return outcome_;
      }
    }
    return outcome_;
  }

 private:
  // Each run numbers its attempts from 0; the caller places them after those before.
  // The copy an earlier run left in the object goes first: the probe puts its lines there.
  void Begin(ExtendedHooks& hooks) {
    hooks_ = &hooks;
    object_->stop = StopMeter(hooks.stop);
    pool_ = hooks.pool;
    index_ = 0;
    outcome_ = ExtendedOutcome{};
    ReleaseImageBuffer(object_->image);
  }

  // Worked out when first wanted: a sideways symbol is mostly read before.
  std::int32_t Split() {
    std::call_once(splitOnce_, [this] {
      try {
        split_ = SplittingThreshold(pristine_, Stop());
      } catch (...) {
        splitError_ = std::current_exception();
      }
    });
    if (splitError_) std::rethrow_exception(splitError_);
    return split_;
  }

  // Whether an unmirrored attempt on this copy (with `binarizer`, or any when empty) found an
  // outline.
  bool Outlined(std::size_t orientation, std::int32_t scale, bool rectified,
                std::string_view binarizer) const {
    const auto& outlined = outlinedAttempts_[orientation];
    return std::any_of(outlined.begin(), outlined.end(), [&](const AttemptKey& key) {
      return std::get<0>(key) == scale && std::get<1>(key) == rectified &&
             (binarizer.empty() || std::get<2>(key) == binarizer);
    });
  }

  static std::int32_t ClampThreshold(std::int32_t t) {
    return std::clamp(t, kLowestThreshold, kHighestThreshold);
  }

  void PlainBinarize(ImageBuffer& raster, std::int32_t threshold) {
    object_->image = raster;
    object_->image.owned = 0;
    SetThreshold(*object_, static_cast<std::uint8_t>(threshold));
    Binarize(*object_);
    object_->image = ImageBuffer{};
  }

  // Adds to `stacked` the start and the stop candidates that have a candidate of their kind on
  // the next row of `lines` at nearly the same place and width, as a symbol's rows give them.
  // Bands of rows are scanned one by one so that a busy part cannot fill the table.
  void StackedPatterns(const ImageBuffer& binary, std::array<std::int32_t, 2>& stacked) {
    for (std::int32_t y0 = 0; y0 < binary.height; y0 += kProbeBand) {
      object_->image = binary;
      object_->image.owned = 0;
      object_->image.pixels +=
          static_cast<std::size_t>(y0) * static_cast<std::size_t>(binary.stride);
      object_->image.height = std::min(kProbeBand + 1, binary.height - y0);
      CollectCandidates(*object_, 1);
      const auto count = static_cast<std::size_t>(object_->candidateCount);
      const auto& table = object_->candidates;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t width = table[i].lastX - table[i].firstX;
        const std::int32_t slack = 2 + width / 8;
        for (std::size_t j = i + 1; j < count; ++j) {
          if (table[j].firstY == table[i].firstY) continue;
          if (table[j].firstY > table[i].firstY + 1) break;
          if (table[j].kind == table[i].kind &&
              std::abs(table[j].firstX - table[i].firstX) <= slack &&
              std::abs(table[j].lastX - table[i].lastX) <= slack) {
            ++stacked[table[i].kind];
            break;
          }
        }
      }
    }
    object_->image = ImageBuffer{};
  }

  // `quick`: first the design's pass alone on the plain copy, read through a grey plane of it.
  // With a pool, the groups are begun ahead and taken up in order: the plain copy's at once, the
  // enlarged copies' when the pool has nothing better to do, the outline's upright resampling
  // once the plain copy's groups have given the outline.
  bool RunOrientation(const RasterTransform& turn, std::size_t orientation, bool quick = false) {
    outlineFound_ = false;
    abandoned_ = false;
    Batch plain;
    std::array<Batch, 2> enlarged;  // twice, three times
    Batch rectified;
    // Declared before the tasks, which free their share of it as they end.
    AheadWindow window(std::int64_t{pristine_.stride} * pristine_.height);
    ahead_ = &window;
    std::optional<TaskSet> tasks;
    if (pool_ != nullptr) tasks.emplace(pool_);
    TaskSet* set = tasks ? &*tasks : nullptr;
    const StopOnExit stop{abandoned_};
    bool plainPlanned = false;
    for (std::int32_t scale : {1, 2, 3}) {
      RasterTransform transform = turn;
      transform.scale = scale;
      const PixelPoint size = TransformedSize(pristine_.width, pristine_.height, transform);
      if (static_cast<std::int64_t>(size.x) * size.y > kMaxCopyPixels) break;
      if (turn.mirrored && !Outlined(orientation, scale, false, {})) continue;
      if (scale == 1) plainPlanned = true;
      PlanScale(scale == 1 ? plain : enlarged[static_cast<std::size_t>(scale - 2)], transform,
                orientation, quick && scale == 1);
    }
    Launch(plain, set, TaskSet::Urgency::kNow);
    for (Batch& batch : enlarged) Launch(batch, set, TaskSet::Urgency::kSpare);
    // The first outline fixes the resampling, which can begin before the plain copy's last group.
    bool resample = false;
    const auto planRectified = [&] {
      if (resample || !plainPlanned || !outlineFound_ ||
          (turn.mirrored && !Outlined(orientation, kRectifiedScale, true, {}))) {
        return;
      }
      resample = PlanRectified(turn, orientation, rectified);
      if (resample) Launch(rectified, set, TaskSet::Urgency::kNow);
    };
    const std::function<void()> early = set != nullptr ? planRectified : std::function<void()>{};
    // Every one of the twenty attempts outlined the upright symbol and none could read it: its
    // modules are too fine or too blurred for this scale, and after the first group the upright
    // resampling and the copy enlarged twice come before the other thresholds at scale 1.
    const bool fine = fineFirst_ && turn.turn == 0 && !turn.mirrored && !plain.empty();
    const std::size_t head = fine ? 1 : plain.size();
    if (Settle(plain, set, early, 0, head)) return true;
    if (stopped_) return false;
    if (fine) {
      planRectified();
      if (resample && (Settle(rectified, set) || stopped_)) return outcome_.recognized;
      if (Settle(enlarged[0], set) || stopped_) return outcome_.recognized;
      if (Settle(plain, set, {}, head, plain.size()) || stopped_) return outcome_.recognized;
      return Settle(enlarged[1], set);
    }
    planRectified();
    if (resample) {
      if (Settle(rectified, set)) return true;
      if (stopped_) return false;
    }
    if (Settle(enlarged[0], set) || stopped_) return outcome_.recognized;
    return Settle(enlarged[1], set);
  }

  // The groups of one copy in the order they are tried: thresholds around t0 (around the middle
  // grey on an enlarged copy, whose blended edges split evenly only there), the splitting
  // threshold, two mild sharpenings that part blurred bars and spaces again, the local threshold.
  void PlanScale(Batch& batch, const RasterTransform& transform, std::size_t orientation,
                 bool quick) {
    const std::int32_t scale = transform.scale;
    const bool mirrored = transform.mirrored;
    const PixelPoint size = TransformedSize(pristine_.width, pristine_.height, transform);
    const std::int64_t pixels = std::int64_t{size.x} * size.y;
    const auto view = std::make_shared<SharedCopy>(
        [this, transform] { return TransformedCopy(pristine_, transform, pool_, Stop()); }, pixels);
    const auto add = [&](const std::shared_ptr<SharedCopy>& copy, GroupKind kind,
                         std::int32_t threshold, std::string_view binarizer) {
      auto slot = std::make_unique<Slot>();
      slot->group =
          Group{kind, copy, transform, threshold, binarizer, orientation, copy->TakeWork(), pixels};
      batch.push_back(std::move(slot));
    };
    const GroupKind around = scale == 1 ? GroupKind::kBothSteps : GroupKind::kAroundSplit;
    const auto base = [&](std::int32_t offset) {
      return scale == 1 ? ClampThreshold(t0_ + offset) : offset;
    };
    if (quick) add(view, GroupKind::kQuick, ClampThreshold(t0_), kGlobalBinarizer);
    const std::size_t thresholds = scale == 3 ? 1 : kThresholdOffsets.size();
    for (std::size_t k = 0; k < thresholds; ++k) {
      add(view, around, base(kThresholdOffsets[k]), kGlobalBinarizer);
    }
    if (scale == 1) add(view, GroupKind::kSplitApart, 0, kGlobalBinarizer);
    for (std::size_t k = 0; k < kSharpenRadii.size(); ++k) {
      if (mirrored && !Outlined(orientation, scale, false, kSharpenedBinarizers[k])) continue;
      const auto sharp = std::make_shared<SharedCopy>(
          [this, view, radius = kSharpenRadii[k]] {
            return SharpenedCopy(view->Get(), radius, pool_, Stop());
          },
          kFilterPasses * pixels);
      for (std::int32_t offset : kThresholdOffsets) {
        add(sharp, around, base(offset), kSharpenedBinarizers[k]);
      }
    }
    if (scale == 3) return;
    if (!mirrored || Outlined(orientation, scale, false, kLocalBinarizer)) {
      // A plain copy of the view, which the other groups leave as it is: not a second enlargement.
      const auto local = std::make_shared<SharedCopy>(
          [this, view, scale] {
            OwnedRaster copy(TransformedCopy(view->Get(), RasterTransform{}, nullptr, Stop()));
            LocalBinarize(copy.buffer, kLocalRadius * scale, kLocalOffset, Stop());
            return Release(copy);
          },
          kFilterPasses * pixels);
      add(local, GroupKind::kBothSteps, kLocalOffset, kLocalBinarizer);
    }
  }

  // A tilted or foreshortened symbol whose outline was found but whose reading failed: its
  // outline resampled to an upright rectangle at twice the size, a quiet zone around it.
  // False when the outline gives no such rectangle.
  bool PlanRectified(const RasterTransform& turn, std::size_t orientation, Batch& batch) {
    const auto& p = outline_;
    const auto point = [](const PixelPoint& q) { return RealPoint{q.x * 1.0, q.y * 1.0}; };
    const RealPoint startB = point(p[0]), startA = point(p[2]), stopB = point(p[5]),
                    stopA = point(p[7]);
    const auto distance = [](RealPoint a, RealPoint b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const double width = std::max(distance(startB, stopB), distance(startA, stopA));
    const double height = std::max(distance(startB, startA), distance(stopB, stopA));
    const double margin = kRectifiedMargin * kRectifiedScale;
    const double w = width * kRectifiedScale;
    const double h = height * kRectifiedScale;
    if (width < 1.0 || height < 1.0 || (w + 2 * margin) * (h + 2 * margin) > kMaxCopyPixels) {
      return false;
    }
    // Keep the sense of the outline: end B goes to the lower rows when it lies there.
    const double sense =
        (stopB.x - startB.x) * (startA.y - startB.y) - (stopB.y - startB.y) * (startA.x - startB.x);
    const double yB = sense > 0 ? margin : margin + h;
    const double yA = sense > 0 ? margin + h : margin;
    const std::array<RealPoint, 4> rectangle{RealPoint{margin, yB}, RealPoint{margin + w, yB},
                                             RealPoint{margin + w, yA}, RealPoint{margin, yA}};
    RasterTransform transform = turn;
    transform.scale = kRectifiedScale;
    transform.rectified = true;
    if (!HomographyBetween(rectangle, {startB, stopB, stopA, startA}, transform.homography)) {
      return false;
    }
    const auto width2 = static_cast<std::int32_t>(w + 2 * margin);
    const auto height2 = static_cast<std::int32_t>(h + 2 * margin);
    const std::int64_t pixels = std::int64_t{width2} * height2;
    const auto view = std::make_shared<SharedCopy>(
        [this, turn, transform, width2, height2] {
          OwnedRaster turned(TransformedCopy(pristine_, turn, nullptr, Stop()));
          return RectifiedCopy(turned.buffer, transform.homography, width2, height2, pool_, Stop());
        },
        PicturePixels() + pixels);
    const auto add = [&](const std::shared_ptr<SharedCopy>& copy, GroupKind kind,
                         std::int32_t threshold, std::string_view binarizer) {
      auto slot = std::make_unique<Slot>();
      slot->group =
          Group{kind, copy, transform, threshold, binarizer, orientation, copy->TakeWork(), pixels};
      batch.push_back(std::move(slot));
    };
    for (std::int32_t offset : kThresholdOffsets) {
      add(view, GroupKind::kAroundSplit, offset, kGlobalBinarizer);
    }
    const auto local = std::make_shared<SharedCopy>(
        [this, view] {
          OwnedRaster copy(TransformedCopy(view->Get(), RasterTransform{}, nullptr, Stop()));
          LocalBinarize(copy.buffer, kLocalRadius * kRectifiedScale, kLocalOffset, Stop());
          return Release(copy);
        },
        kFilterPasses * pixels);
    add(local, GroupKind::kBothSteps, kLocalOffset, kLocalBinarizer);
    return true;
  }

  // With a pool, the batch's groups begin on it in order, each in an object of its own, as many
  // as the window holds, and keep their attempts for Settle; the search's hooks other than
  // decode and retry are left to Settle.
  void Launch(Batch& batch, TaskSet* tasks, TaskSet::Urgency urgency) {
    if (tasks == nullptr) return;
    for (const auto& owned : batch) {
      Slot* slot = owned.get();
      if (slot->launched || slot->ranHere) continue;
      // Its working copy of the view and its object, and the copy it is the first to read.
      const std::int64_t copies = slot->group.copyWork > 0 ? 2 : 1;
      const std::int64_t bytes = 3 * copies * slot->group.viewPixels + kObjectBytes;
      if (!ahead_->TryHold(bytes)) return;
      slot->launched = true;
      slot->task = tasks->Add(
          [this, slot, bytes] {
            try {
              const auto object = std::make_unique<PDF417>();
              object->stop = StopMeter(Stop());
              const ReleaseOnExit release{object->image};
              RunGroup(
                  slot->group, *object, [this] { return !abandoned_; },
                  [slot](AttemptRecord&& record) {
                    const bool read = Reads(record);
                    slot->attempts.push_back(std::move(record));
                    return read;
                  });
            } catch (...) {
              slot->error = std::current_exception();
            }
            slot->group.copy.reset();
            ahead_->Free(bytes);
          },
          urgency);
    }
  }

  // The batch's attempts in order: run here one by one, or taken from their groups as they
  // finished on the pool. True once one reads; stops too when cancelled (stopped_).
  // `settled`: after each group taken up; `first` to `last`: the groups of the batch taken up.
  bool Settle(Batch& batch, TaskSet* tasks, const std::function<void()>& settled = {},
              std::size_t first = 0, std::size_t last = SIZE_MAX) {
    last = std::min(last, batch.size());
    if (tasks != nullptr) {
      for (std::size_t k = first; k < last; ++k) {
        if (batch[k]->launched) tasks->Promote(batch[k]->task);
      }
    }
    for (std::size_t k = first; k < last; ++k) {
      const auto& slot = batch[k];
      if (tasks != nullptr) Launch(batch, tasks, TaskSet::Urgency::kNow);
      if (!slot->launched) {
        slot->ranHere = true;
        // A pass may read sample bytes that it did not write: each group starts on cleared ones,
        // as in an object of its own on the pool, so no reading depends on the attempts before.
        std::fill_n(object_->codewordSamples.get(), kCodewordSamplesSize, std::uint8_t{0});
        RunGroup(
            slot->group, *object_, [this] { return Admit(); },
            [this, orientation = slot->group.orientation](AttemptRecord&& record) {
              return Account(record, orientation);
            });
        slot->group.copy.reset();
      } else {
        tasks->Wait(slot->task, true, Stop());
        if (slot->error) std::rethrow_exception(slot->error);
        for (AttemptRecord& record : slot->attempts) {
          if (!Admit() || Account(record, slot->group.orientation)) break;
        }
      }
      if (outcome_.recognized || stopped_) {
        abandoned_ = true;
        return outcome_.recognized;
      }
      if (settled) settled();
    }
    return false;
  }

  // The group's attempts on `object`: `admit` before each (false ends the group), `keep` after
  // each (true: it read, and the group ends). The design's row step first (scaled with the
  // copy); a finer one when it found too few patterns, on the same binarized raster.
  template <typename Admit, typename Keep>
  void RunGroup(const Group& group, PDF417& object, Admit&& admit, Keep&& keep) {
    std::int32_t threshold = group.threshold;
    if (group.kind == GroupKind::kSplitApart) {
      if (std::abs(Split() - t0_) <= kSplitDistance) return;
      threshold = Split();
    } else if (group.kind == GroupKind::kAroundSplit) {
      threshold = ClampThreshold(Split() + group.threshold);
    }
    const ImageBuffer& view = group.copy->Get();
    const RasterTransform& transform = group.transform;
    std::int64_t copyWork = group.copyWork;
    const auto charged = [&copyWork](AttemptRecord&& record) {
      record.work += std::exchange(copyWork, 0);
      return std::move(record);
    };
    if (group.kind == GroupKind::kQuick) {
      if (admit()) keep(charged(QuickAttempt(object, view, transform)));
      return;
    }
    const std::int32_t coarse = std::min(kCoarsestRowStep * transform.scale, view.height / 2);
    const std::int32_t fine = RowStepFor(view);
    PassStatus status = PassStatus::kRead;
    // True when the group ends here: not admitted, or read.
    const auto attempt = [&](std::int32_t rowStep, bool freshCopy) {
      if (!admit()) return true;
      AttemptRecord record = Execute(object, view, transform, threshold, group.binarizer, rowStep,
                                     freshCopy, kSampleLineCount);
      status = record.passStatus;
      return keep(charged(std::move(record)));
    };
    if (transform.mirrored) {
      const auto& outlined = outlinedAttempts_[group.orientation];
      const bool tryCoarse =
          outlined.count(KeyOf(transform, group.binarizer, threshold, coarse)) > 0;
      if (tryCoarse && attempt(coarse, true)) return;
      if ((tryCoarse && status != PassStatus::kNoCandidates) || fine >= coarse ||
          outlined.count(KeyOf(transform, group.binarizer, threshold, fine)) == 0) {
        return;
      }
      attempt(fine, !tryCoarse);
      return;
    }
    if (attempt(coarse, true) || status != PassStatus::kNoCandidates || fine >= coarse) return;
    attempt(fine, false);
  }

  // The design's pass alone at t0 with its row step and sample lines, on a grey plane of `view`
  // that leaves the copy as it is for the attempts after: no grouped pass or one-sided retry,
  // whose readings draw on the raster.
  AttemptRecord QuickAttempt(PDF417& object, const ImageBuffer& view,
                             const RasterTransform& transform) const {
    ReleaseImageBuffer(object.image);
    object.image = view;
    object.image.owned = 0;
    object.grey = MakeGreyPlane(view);
    const std::int32_t coarse = std::min(kCoarsestRowStep, view.height / 2);
    AttemptRecord record = Execute(object, view, transform, ClampThreshold(t0_), kGlobalBinarizer,
                                   coarse, false, kPassSampleLineCount);
    object.grey = GreyPlane{};
    object.image = ImageBuffer{};
    return record;
  }

  // One pass with its grouped pass, retry and decoding, on any thread: the search's own
  // records are kept by Account.
  AttemptRecord Execute(PDF417& object, const ImageBuffer& view, const RasterTransform& transform,
                        std::int32_t threshold, std::string_view binarizer, std::int32_t rowStep,
                        bool freshCopy, std::int32_t sampleLines) const {
    const bool onGreyPlane = object.grey.values != nullptr;
    const bool local = binarizer == kLocalBinarizer;
    AttemptRecord record = NewRecord(transform, threshold, binarizer, rowStep, sampleLines);
    ExtendedAttemptReport& report = record.report;

    // A binarized raster binarizes to itself at the same threshold: the finer step reuses it.
    if (!onGreyPlane && (freshCopy || object.image.pixels == nullptr)) {
      RefreshCopy(view, object.image, object.stop.Stop());
    }
    // The local threshold has already made the copy black and white.
    SetThreshold(object, static_cast<std::uint8_t>(local ? 128 : threshold));
    try {
      report.passStatus = RecognitionPass(object, report.rowStep, report.sampleLineCount);
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      report.passStatus = PassStatus::kThrew;
      report.thrown = CaughtReason();
    }
    // A busy background: the symbol's patterns found but outnumbered by the texture's. Its
    // one-sided readings draw on the raster, which a grey plane would not show.
    if (SidesMissing(report.passStatus) && !onGreyPlane) {
      try {
        if (GroupedCandidatesPass(object, rowStep, kSampleLineCount) == PassStatus::kRead) {
          report.passStatus = PassStatus::kRead;
        }
      } catch (const ReadStopped&) {
        throw;
      } catch (...) {
        report.thrown = CaughtReason();
      }
    }
    record.passStatus = report.passStatus;
    if (Outlines(record)) record.outline = object.edgePoints;
    if (StageRefused(record.passStatus) && hooks_->retry && !onGreyPlane) {
      report.passStatus = hooks_->retry(object, record.passStatus, report.rowStep,
                                        report.sampleLineCount, report.thrown);
    }
    if (report.passStatus == PassStatus::kRead && hooks_->decode) {
      report.decodeResult = hooks_->decode(object, record.decoded);
      if (!ExtendedCorrectionTrusted(object.rowCount * object.columnCount, object.ecLevel,
                                     report.decodeResult)) {
        report.decodeResult = kBeyondMargin;
      }
    }
    record.edges = object.edgePoints;
    record.compactForm = object.compactForm;
    record.work = std::int64_t{view.width} * view.height;
    return record;
  }

  // Before an attempt, on the caller's thread: the cancellation polled, the progress told.
  bool Admit() {
    if (hooks_->cancelled && hooks_->cancelled()) {
      stopped_ = true;
      return false;
    }
    if (hooks_->progress) hooks_->progress();
    return true;
  }

  // After an attempt, in the search's order: numbered, its outline noted, reported; true when
  // it read.
  bool Account(AttemptRecord& record, std::size_t orientation) {
    ExtendedAttemptReport& report = record.report;
    report.index = index_++;
    if (hooks_->budget != nullptr) hooks_->budget->Spend(record.work);
    const RasterTransform& transform = report.transform;
    if (Outlines(record)) {
      outlined_[orientation] = true;
      if (!transform.mirrored) {
        outlinedAttempts_[orientation].insert(
            KeyOf(transform, report.binarizer, report.threshold, report.rowStep));
      }
      if (!outlineFound_ && transform.scale == 1 && !transform.rectified) {
        outlineFound_ = true;
        outline_ = record.outline;
      }
    }
    if (hooks_->report) hooks_->report(report);
    if (!Reads(record)) return false;
    outcome_ = ReadOutcome(record, pristine_);
    return true;
  }

  const ReadStop* Stop() const { return hooks_ != nullptr ? hooks_->stop : nullptr; }
  std::int64_t PicturePixels() const { return std::int64_t{pristine_.width} * pristine_.height; }

  static bool Outlines(const AttemptRecord& record) { return SidesFitted(record.passStatus); }
  const ImageBuffer& pristine_;
  std::int32_t t0_;
  ExtendedHooks* hooks_ = nullptr;
  WorkPool* pool_ = nullptr;
  std::unique_ptr<PDF417> owned_;
  PDF417* object_ = nullptr;
  std::array<bool, kTurns.size()> outlined_{};
  // Per orientation, the attempts of the unmirrored pass that found an outline.
  std::array<std::set<AttemptKey>, kTurns.size()> outlinedAttempts_;
  std::array<bool, kTurns.size()> done_{};  // tried unmirrored already
  std::once_flag splitOnce_;
  std::int32_t index_ = 0;
  bool outlineFound_ = false;
  std::array<PixelPoint, 8> outline_{};
  std::int32_t split_ = 128;
  std::exception_ptr splitError_;
  bool stopped_ = false;
  // Set when the groups begun on the pool are no longer wanted; polled between their attempts.
  std::atomic<bool> abandoned_{false};
  AheadWindow* ahead_ = nullptr;  // the current orientation's
  bool fineFirst_ = false;        // see RunOrientation
  ExtendedOutcome outcome_;
};

}  // namespace

AttemptRecord NewRecord(const RasterTransform& transform, std::int32_t threshold,
                        std::string_view binarizer, std::int32_t rowStep,
                        std::int32_t sampleLineCount) {
  AttemptRecord record;
  ExtendedAttemptReport& report = record.report;
  report.transform = transform;
  report.threshold = threshold;
  report.binarizer = binarizer;
  report.rowStep = rowStep;
  report.sampleLineCount = sampleLineCount;
  report.passStatus = PassStatus::kThrew;
  return record;
}

bool Reads(const AttemptRecord& record) {
  return record.report.passStatus == PassStatus::kRead && record.report.decodeResult >= 0;
}

ExtendedOutcome ReadOutcome(AttemptRecord& record, const ImageBuffer& copy) {
  ExtendedOutcome outcome;
  outcome.recognized = true;
  outcome.attempt = record.report;
  outcome.edgePoints = record.edges;
  outcome.compactForm = record.compactForm;
  outcome.sourceWidth = copy.width;
  outcome.sourceHeight = copy.height;
  outcome.decoded = std::move(record.decoded);
  return outcome;
}

ExtendedOutcome RunExtendedSearch(const ImageBuffer& pristineFramed, std::int32_t t0,
                                  const PatternCensus& census, ExtendedHooks& hooks, PDF417* work) {
  if (pristineFramed.pixels == nullptr || pristineFramed.owned == 0) return {};
  if (!AnyStackedPattern(census)) return {};
  Search plain(pristineFramed, t0, work);
  if (hooks.twentyOutlined) plain.PutFineModulesFirst();
  AngleRoutes routes;
  routes.plain = [&plain](const ImageBuffer&, ExtendedHooks& rasterHooks) {
    return plain.Run(rasterHooks);
  };
  // Tilted symbols: the same search on copies turned upright by the angles a probe supports,
  // the copy's plain turn first when its own census shows one.
  routes.turned = [t0](const ImageBuffer& raster, ExtendedHooks& rasterHooks) {
    Search search(raster, t0);
    if (rasterHooks.budget != nullptr) {
      rasterHooks.budget->Spend(std::int64_t{raster.width} * raster.height);
    }
    const std::int32_t turned = PlainTurn(TakePatternCensus(raster, t0, rasterHooks.stop));
    if (turned >= 0) {
      ExtendedOutcome outcome = search.RunTurn(rasterHooks, turned);
      if (outcome.recognized || (rasterHooks.cancelled && rasterHooks.cancelled())) {
        return outcome;
      }
    }
    return search.Run(rasterHooks);
  };
  // A symbol the census shows on a quarter turn without a lean: that turn before any probe.
  const std::int32_t turn = PlainTurn(census);
  if (turn >= 0) {
    routes.first = [&plain, turn](const ImageBuffer&, ExtendedHooks& rasterHooks) {
      return plain.RunTurn(rasterHooks, turn);
    };
  }
  return RunWithAngles(pristineFramed, hooks, routes);
}

}  // namespace kelvaro
