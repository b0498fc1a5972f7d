// The extended search's plan: the groups of each copy, the copies of each turn, the upright
// resampling of an outline, and the quarter turn a census shows plainly.
#include "recognizer/search/extended_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognizer/image/local_binarize.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/extended_attempt_report.h"

namespace kelvaro {

namespace {

// Turns one raster into ordered lists of groups, where a group pairs a lazily made copy with one
// threshold and says how that threshold is to be read. PlanOrientation walks the scales and hands
// each to PlanScale; PlanRectified needs an outline from earlier attempts, so it is called later.
// No pixels are touched while planning: a copy is built when Get is first called, possibly on
// another thread. The raster behind PlanSource must therefore outlive the groups, and the outlined
// attempts must be booked before a mirrored turn is planned.
constexpr std::array<std::int32_t, 3> kThresholdOffsets{0, -20, 20};
constexpr std::array<std::int32_t, 2> kSharpenRadii{1, 2};
constexpr std::array<std::string_view, 2> kSharpenedBinarizers{kSharpened1Binarizer,
                                                               kSharpened2Binarizer};
// tan 7°: below this tilt the passes read the picture as it lies.
constexpr double kPlainLean = 0.1228;
// A sharpened or locally thresholded copy costs about this many passes over its pixels to make.
constexpr std::int64_t kFilterPasses = 2;

// A plain copy of `view` thresholded locally: not a second enlargement of the picture.
std::shared_ptr<SharedCopy> LocalCopy(const std::shared_ptr<SharedCopy>& view, std::int32_t scale,
                                      std::int64_t pixels, const ReadStop* stop) {
  return std::make_shared<SharedCopy>(
      [view, scale, stop] {
        // The default transform makes a private duplicate, because LocalBinarize writes in place
        // and other groups still read the view. The radius grows with the scale, so the window
        // spans the same stretch of the picture on an enlarged copy.
        Raster copy = TransformedCopy(view->Get(), RasterTransform{}, nullptr, stop);
        LocalBinarize(copy, kLocalRadius * scale, kLocalOffset, stop);
        return copy;
      },
      kFilterPasses * pixels);
}

// Adds to `groups` one group on `copy`, which counts its copy's work with its first attempt.
void AddGroup(std::vector<Group>& groups, const std::shared_ptr<SharedCopy>& copy, GroupKind kind,
              const RasterTransform& transform, std::int32_t threshold, std::string_view binarizer,
              std::size_t orientation, std::int64_t pixels) {
  // TakeWork gives the full cost once and 0 afterwards, so the order of these calls decides which
  // group carries it. For a plain view of 800,000 pixels the first group carries 800,000 and the
  // later ones on that view 0.
  groups.push_back(
      Group{kind, copy, transform, threshold, binarizer, orientation, copy->TakeWork(), pixels});
}

}  // namespace

const RasterView& SharedCopy::Get() {
  std::call_once(made_, [this] {
    try {
      raster_ = make_();
    } catch (...) {
      error_ = std::current_exception();
    }
    // Dropping the maker also drops what it captured. A sharpened copy's maker holds the view it
    // was made from, which would otherwise stay in memory as long as the sharpened copy.
    make_ = nullptr;
  });
  if (error_) std::rethrow_exception(error_);
  return raster_;
}

// The mirrored flag is left out on purpose: a mirrored attempt must give the same key as the
// unmirrored one it repeats. The turn is not in the key either, as the sets are kept per
// orientation.
AttemptKey KeyOf(const RasterTransform& transform, std::string_view binarizer,
                 std::int32_t threshold, std::int32_t rowStep) {
  return {transform.scale, transform.rectified, std::string(binarizer), threshold, rowStep};
}

bool Outlined(const OutlinedAttempts& outlined, std::size_t orientation, std::int32_t scale,
              bool rectified, std::string_view binarizer) {
  const auto& keys = outlined[orientation];
  // Threshold and row step are ignored, so one outlined attempt at some threshold is enough to
  // qualify the copy.
  return std::any_of(keys.begin(), keys.end(), [&](const AttemptKey& key) {
    return std::get<0>(key) == scale && std::get<1>(key) == rectified &&
           (binarizer.empty() || std::get<2>(key) == binarizer);
  });
}

std::vector<Group> PlanScale(const PlanSource& source, const RasterTransform& transform,
                             std::size_t orientation, bool quick) {
  std::vector<Group> groups;
  const std::int32_t scale = transform.scale;
  const bool mirrored = transform.mirrored;
  const RasterView& pristine = *source.pristine;
  const PixelPoint size = TransformedSize(pristine.width, pristine.height, transform);
  const std::int64_t pixels = std::int64_t{size.x} * size.y;
  // The lambda holds the raster by reference but the transform by value, since it runs after this
  // function has returned.
  const auto view = std::make_shared<SharedCopy>(
      [&pristine, transform, pool = source.pool, stop = source.stop] {
        return TransformedCopy(pristine, transform, pool, stop);
      },
      pixels);
  const auto add = [&](const std::shared_ptr<SharedCopy>& copy, GroupKind kind,
                       std::int32_t threshold, std::string_view binarizer) {
    AddGroup(groups, copy, kind, transform, threshold, binarizer, orientation, pixels);
  };
  // The kind and the number from base belong together. At scale 1 the threshold is absolute, t0
  // plus the offset, clamped; on an enlarged copy it is the bare offset, say -20, to be added to
  // that copy's splitting threshold. Changing one without the other would make -20 an absolute
  // threshold.
  const GroupKind around = scale == 1 ? GroupKind::kBothSteps : GroupKind::kAroundSplit;
  const auto base = [&](std::int32_t offset) {
    return scale == 1 ? ClampThreshold(source.t0 + offset) : offset;
  };
  if (quick) add(view, GroupKind::kQuick, ClampThreshold(source.t0), kGlobalBinarizer);
  // Three times enlarged, the unsharpened view gets offset 0 alone, while the sharpened copies
  // below still get three offsets. Unmirrored and without quick, that makes 11 groups at scale 1,
  // 10 at scale 2 and 7 at scale 3.
  const std::size_t thresholds = scale == 3 ? 1 : kThresholdOffsets.size();
  for (std::size_t k = 0; k < thresholds; ++k) {
    add(view, around, base(kThresholdOffsets[k]), kGlobalBinarizer);
  }
  if (scale == 1) add(view, GroupKind::kSplitApart, 0, kGlobalBinarizer);
  for (std::size_t k = 0; k < kSharpenRadii.size(); ++k) {
    if (mirrored &&
        !Outlined(*source.outlined, orientation, scale, false, kSharpenedBinarizers[k])) {
      continue;
    }
    const auto sharp = std::make_shared<SharedCopy>(
        [view, radius = kSharpenRadii[k], pool = source.pool, stop = source.stop] {
          return SharpenedCopy(view->Get(), radius, pool, stop);
        },
        kFilterPasses * pixels);
    for (std::int32_t offset : kThresholdOffsets) {
      add(sharp, around, base(offset), kSharpenedBinarizers[k]);
    }
  }
  if (scale == 3) return groups;
  if (!mirrored || Outlined(*source.outlined, orientation, scale, false, kLocalBinarizer)) {
    add(LocalCopy(view, scale, pixels, source.stop), GroupKind::kBothSteps, kLocalOffset,
        kLocalBinarizer);
  }
  return groups;
}

OrientationPlan PlanOrientation(const PlanSource& source, const RasterTransform& turn,
                                std::size_t orientation, bool quick) {
  OrientationPlan plan;
  const RasterView& pristine = *source.pristine;
  for (std::int32_t scale : {1, 2, 3}) {
    RasterTransform transform = turn;
    transform.scale = scale;
    const PixelPoint size = TransformedSize(pristine.width, pristine.height, transform);
    // The size grows with the scale, so the first copy over the limit ends the loop. A picture of
    // 3000 by 2000 has 24 million pixels at scale 2, which is just allowed, and 54 million at
    // scale 3, which is not. A plain copy over the limit leaves the plan empty and plainPlanned
    // false.
    if (static_cast<std::int64_t>(size.x) * size.y > kMaxCopyPixels) break;
    // This skips one scale and goes on, since a symbol may have been outlined on an enlarged copy
    // though not on the plain one.
    if (turn.mirrored && !Outlined(*source.outlined, orientation, scale, false, {})) continue;
    if (scale == 1) plan.plainPlanned = true;
    (scale == 1 ? plan.plain : plan.enlarged[static_cast<std::size_t>(scale - 2)]) =
        PlanScale(source, transform, orientation, quick && scale == 1);
  }
  return plan;
}

std::vector<Group> PlanRectified(const PlanSource& source, const RasterTransform& turn,
                                 std::size_t orientation,
                                 const std::array<PixelPoint, 8>& outline) {
  const auto& p = outline;
  const auto point = [](const PixelPoint& q) { return RealPoint{q.x * 1.0, q.y * 1.0}; };
  const RealPoint startB = point(p[0]), startA = point(p[2]), stopB = point(p[5]),
                  stopA = point(p[7]);
  const auto distance = [](RealPoint a, RealPoint b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const double width = std::max(distance(startB, stopB), distance(startA, stopA));
  const double height = std::max(distance(startB, startA), distance(stopB, stopA));
  const double margin = kRectifiedMargin * kRectifiedScale;
  const double w = width * kRectifiedScale;
  const double h = height * kRectifiedScale;
  // An outline with a side under one pixel spans no rectangle. Otherwise the limit applies to the
  // size with margins: an outline of 300 by 100 gives 600 by 200, and with 24 pixels on each side
  // 648 by 248.
  if (width < 1.0 || height < 1.0 || (w + 2 * margin) * (h + 2 * margin) > kMaxCopyPixels) {
    return {};
  }
  // Keep the sense of the outline: end B goes to the lower rows when it lies there.
  const double sense =
      (stopB.x - startB.x) * (startA.y - startB.y) - (stopB.y - startB.y) * (startA.x - startB.x);
  // The sign of the cross product tells on which side of the B edge end A lies, with y growing
  // downwards. For startB (0,0), stopB (10,0) and startA (0,5) it is 50, so B goes to the top and
  // A to the bottom. The opposite choice would mirror the symbol.
  const double yB = sense > 0 ? margin : margin + h;
  const double yA = sense > 0 ? margin + h : margin;
  // The corners run startB, stopB, stopA, startA, the same order as the outline's corners in the
  // HomographyBetween call; both lists must change together.
  const std::array<RealPoint, 4> rectangle{RealPoint{margin, yB}, RealPoint{margin + w, yB},
                                           RealPoint{margin + w, yA}, RealPoint{margin, yA}};
  RasterTransform transform = turn;
  transform.scale = kRectifiedScale;
  transform.rectified = true;
  if (!HomographyBetween(rectangle, {startB, stopB, stopA, startA}, transform.homography)) {
    return {};
  }
  const auto width2 = static_cast<std::int32_t>(w + 2 * margin);
  const auto height2 = static_cast<std::int32_t>(h + 2 * margin);
  const std::int64_t pixels = std::int64_t{width2} * height2;
  const RasterView& pristine = *source.pristine;
  const auto view = std::make_shared<SharedCopy>(
      [&pristine, turn, transform, width2, height2, pool = source.pool, stop = source.stop] {
        // The outline was measured on the plain turned copy, so that copy is made again here with
        // `turn`, not with the enlarged `transform`. Its pixels are included in the work below.
        const Raster turned = TransformedCopy(pristine, turn, nullptr, stop);
        return RectifiedCopy(turned, transform.homography, width2, height2, pool, stop);
      },
      std::int64_t{pristine.width} * pristine.height + pixels);
  std::vector<Group> groups;
  for (std::int32_t offset : kThresholdOffsets) {
    AddGroup(groups, view, GroupKind::kAroundSplit, transform, offset, kGlobalBinarizer,
             orientation, pixels);
  }
  AddGroup(groups, LocalCopy(view, kRectifiedScale, pixels, source.stop), GroupKind::kBothSteps,
           transform, kLocalOffset, kLocalBinarizer, orientation, pixels);
  return groups;
}

std::int32_t PlainTurn(const PatternCensus& census) {
  std::int32_t best = -1;
  // Starting one below the minimum lets the single comparison enforce it too. A leaning turn never
  // raises bestScore, so it cannot shut out a weaker upright one, and on a tie the earlier turn
  // stays.
  std::int32_t bestScore = kMinStackedPatterns - 1;
  for (std::size_t i = 0; i < kCensusTurns.size(); ++i) {
    const std::int32_t score = BalancedStacks(census.stacked[i]);
    if (score > bestScore && std::abs(census.lean[i]) < kPlainLean) {
      best = kCensusTurns[i];
      bestScore = score;
    }
  }
  return best;
}

}  // namespace kelvaro
