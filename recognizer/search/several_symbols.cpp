// Every symbol of one picture: its views (upright, turned, mirrored, turned upright from a tilt,
// outlines resampled), each view's regions read by threshold and kept once a place.
#include "recognizer/search/several_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/extended_plan.h"
#include "recognizer/search/other_symbol_shown.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/region_readings.h"

namespace kelvaro {

namespace {

// A turn is read when the census stacks this many patterns of each kind in it.
constexpr std::int32_t kMinStackedOfEachKind = 2;
// A sheet tilted this far off the quarter turns, by chains of both kinds that agree, is read on a
// copy turned upright too.
constexpr std::int32_t kMinTiltSupport = 2;
constexpr double kSmallestTilt = 7.0;

// Degrees off the nearest quarter turn of the rows of `outline` (start side's end A to the stop
// side's), in the sense the tilt probe gives them.
double RowsLean(const Quad& outline) {
  constexpr double kDegrees = 57.29577951308232;
  const double along =
      std::atan2(outline[3].y - outline[0].y, outline[3].x - outline[0].x) * kDegrees;
  return along - 90.0 * std::round(along / 90.0);
}

// One way of looking at the picture: the framed raster itself, or a copy of it turned by
// `transform`, whose points map back to the framed raster.
struct View {
  RasterTransform transform;
  const RasterView* raster = nullptr;
};

// The census's quarter turns that show stacked patterns of both kinds, the upright one first
// and always.
std::vector<std::int32_t> TurnsShown(const PatternCensus& census) {
  std::vector<std::int32_t> turns{0};
  for (std::size_t i = 1; i < kCensusTurns.size(); ++i) {
    if (std::min(census.stacked[i][0], census.stacked[i][1]) >= kMinStackedOfEachKind) {
      turns.push_back(kCensusTurns[i]);
    }
  }
  return turns;
}

class EverySymbol {
 public:
  EverySymbol(const RasterView& pristine, std::int32_t t0, std::int32_t maxSymbols,
              AttemptHost& host, const ReadStop& stop)
      : pristine_(pristine), t0_(t0), maxSymbols_(maxSymbols), host_(host), stop_(stop) {}

  // False once the symbols asked for are all found.
  bool Read(const View& view) {
    bool full = false;
    std::vector<std::array<PixelPoint, 8>> outlined;
    const auto take = [&](ThresholdRegions& unit) {
      std::size_t settled = 0;
      for (RegionReading& reading : unit.regions) {
        if (!reading.thrown.empty() &&
            std::find(thrown_.begin(), thrown_.end(), reading.thrown) == thrown_.end()) {
          thrown_.push_back(std::move(reading.thrown));
        }
        const Quad box = ToSource(view, RegionBox(reading.region));
        if (Known(box)) {
          ++settled;
          continue;
        }
        if (!reading.decoded) {
          if (reading.paired) unread_.push_back(box);
          if (reading.outlined && !view.transform.rectified) outlined.push_back(reading.outline);
          continue;
        }
        ++settled;
        ScheduleResult& result = reading.result;
        for (RealPoint& corner : result.corners) corner = ToSource(view, corner);
        // Its region may have lain elsewhere (one side, a resampled copy): the outline decides.
        if (Known(result.corners)) continue;
        result.extendedAttempt.transform = view.transform;
        places_.push_back(result.corners);
        found_.push_back(std::move(result));
        if (static_cast<std::int32_t>(found_.size()) >= maxSymbols_) {
          full = true;
          return true;
        }
      }
      return !unit.regions.empty() && settled == unit.regions.size();
    };
    // A symbol of a few rows may lie between two scan rows of the schedule's step: then the finer
    // step, which mostly finds the regions read already and ends at its first threshold.
    for (const std::int32_t rowStep : {kPassRowStep, kFinerRowStep}) {
      if (full) break;
      ReadByThreshold(*view.raster, t0_, rowStep, true, host_, stop_, take);
    }
    // Outlines fitted and not read (soft or tilted modules): each resampled upright at twice the
    // size and its regions read there, once a place.
    std::vector<Quad> tried;
    for (const std::array<PixelPoint, 8>& outline : outlined) {
      if (full) break;
      RectifiedView rectified;
      if (!Rectify(view, outline, rectified)) continue;
      const Quad place = ToSource(rectified.view, rectified.rectangle);
      if (Known(place) || std::any_of(tried.begin(), tried.end(),
                                      [&](const Quad& q) { return Overlapping(q, place); })) {
        continue;
      }
      tried.push_back(place);
      const Raster copy = RectifiedCopy(*view.raster, rectified.view.transform.homography,
                                        rectified.width, rectified.height, host_.Pool(), &stop_);
      rectified.view.raster = &copy.view();
      full = !Read(rectified.view);
    }
    return !full;
  }

  std::vector<ScheduleResult>& Found() { return found_; }
  std::vector<std::string>& Thrown() { return thrown_; }

 private:
  struct RectifiedView {
    View view;
    Quad rectangle;  // the outline's place on the resampled copy
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  // The upright rectangle, a quiet zone around it, that `outline` (on `view`) resamples to.
  bool Rectify(const View& view, const std::array<PixelPoint, 8>& outline,
               RectifiedView& into) const {
    const auto point = [](const PixelPoint& q) { return RealPoint{q.x * 1.0, q.y * 1.0}; };
    const RealPoint startB = point(outline[0]), startA = point(outline[2]),
                    stopB = point(outline[5]), stopA = point(outline[7]);
    const auto distance = [](RealPoint a, RealPoint b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const double w = kRectifiedScale * std::max(distance(startB, stopB), distance(startA, stopA));
    const double h = kRectifiedScale * std::max(distance(startB, startA), distance(stopB, stopA));
    const double margin = kRectifiedMargin * kRectifiedScale;
    if (w < 2.0 || h < 2.0 || (w + 2 * margin) * (h + 2 * margin) > kMaxCopyPixels) return false;
    // End B goes to the lower rows when it lies there, so the rows keep their order.
    const double sense =
        (stopB.x - startB.x) * (startA.y - startB.y) - (stopB.y - startB.y) * (startA.x - startB.x);
    const double yB = sense > 0 ? margin : margin + h;
    const double yA = sense > 0 ? margin + h : margin;
    into.rectangle = {RealPoint{margin, yB}, RealPoint{margin + w, yB}, RealPoint{margin + w, yA},
                      RealPoint{margin, yA}};
    into.view = view;
    into.view.transform.scale = kRectifiedScale;
    into.view.transform.rectified = true;
    into.width = static_cast<std::int32_t>(w + 2 * margin);
    into.height = static_cast<std::int32_t>(h + 2 * margin);
    return HomographyBetween(into.rectangle, {startB, stopB, stopA, startA},
                             into.view.transform.homography);
  }

 public:
  // The regions that looked like a symbol at some threshold and were never read, each place once;
  // none where one of `elsewhere` lies.
  std::int32_t Unread(const std::vector<Quad>& elsewhere = {}) const {
    std::vector<Quad> distinct;
    // A region that reaches into a symbol read is that symbol's, or pairs its side with a
    // neighbour's: not a symbol of its own.
    for (const Quad& box : unread_) {
      const auto reaches = [&box](const Quad& place) { return Reaches(place, box); };
      if (std::any_of(places_.begin(), places_.end(), reaches) ||
          std::any_of(elsewhere.begin(), elsewhere.end(), reaches)) {
        continue;
      }
      if (std::none_of(distinct.begin(), distinct.end(),
                       [&](const Quad& d) { return Overlapping(d, box); })) {
        distinct.push_back(box);
      }
    }
    return static_cast<std::int32_t>(distinct.size());
  }

 private:
  bool Known(const Quad& box) const {
    return std::any_of(places_.begin(), places_.end(),
                       [&](const Quad& place) { return Overlapping(place, box); });
  }
  RealPoint ToSource(const View& view, RealPoint p) const {
    return MapToSource(view.transform, pristine_.width, pristine_.height, p);
  }
  Quad ToSource(const View& view, Quad q) const {
    for (RealPoint& p : q) p = ToSource(view, p);
    return q;
  }

  const RasterView& pristine_;
  std::int32_t t0_;
  std::int32_t maxSymbols_;
  AttemptHost& host_;
  const ReadStop& stop_;
  std::vector<Quad> places_;
  std::vector<ScheduleResult> found_;
  std::vector<Quad> unread_;
  std::vector<std::string> thrown_;
};

}  // namespace

SeveralSymbols ReadEverySymbol(const RasterView& pristine, std::int32_t t0, std::int32_t maxSymbols,
                               const ScheduleResult& first, AttemptHost& host,
                               const ReadStop& stop) {
  SeveralSymbols several;
  if (pristine.pixels == nullptr || maxSymbols < 1) return several;
  std::vector<Quad> readBefore;
  if (first.outcome == ScheduleOutcome::kRead) readBefore.push_back(first.corners);
  if (!OtherSymbolShown(pristine, t0, first, stop)) {
    // Both kinds stacked where nothing was read: one symbol's worth left unread.
    if (first.outcome != ScheduleOutcome::kRead) {
      several.unreadRegions = BothKindsStacked(CensusOf(pristine, t0, first, stop)) ? 1 : 0;
    }
    return several;
  }
  EverySymbol every(pristine, t0, maxSymbols, host, stop);
  // The turns the census shows; then, while some region is left unread, their mirrored copies.
  const auto turns = [&](const RasterView& raster, double angle) {
    const std::vector<std::int32_t> shown = TurnsShown(TakePatternCensus(raster, t0, &stop));
    for (const bool mirrored : {false, true}) {
      if (mirrored && every.Unread() == 0) break;
      for (const std::int32_t turn : shown) {
        RasterTransform transform;
        transform.turn = turn;
        transform.mirrored = mirrored;
        transform.angle = angle;
        if (turn == 0 && !mirrored) {
          if (!every.Read(View{transform, &raster})) return false;
          continue;
        }
        RasterTransform copied = transform;
        copied.angle = 0.0;
        const Raster copy = TransformedCopy(raster, copied, host.Pool(), &stop);
        if (!every.Read(View{transform, &copy.view()})) return false;
      }
    }
    return true;
  };
  bool more = turns(pristine, 0.0);
  // A sheet tilted off the quarter turns: the same on a copy turned upright by the tilt, which
  // the probe measures or, when its chains do not agree, the rows of a symbol read before show.
  if (more) {
    const TiltEstimate tilt = EstimateTilt(pristine, &stop);
    double angle = tilt.support >= kMinTiltSupport ? tilt.angle : 0.0;
    if (std::abs(angle) < kSmallestTilt && !readBefore.empty()) angle = RowsLean(readBefore[0]);
    angle = std::round(angle);
    const PixelPoint size = RotatedSize(pristine.width, pristine.height, angle);
    if (std::abs(angle) >= kSmallestTilt &&
        static_cast<std::int64_t>(size.x) * size.y <= kMaxCopyPixels) {
      const Raster turned = RotatedCopy(pristine, angle, &stop);
      // Turned once on paper and once here, fine modules blur: a sharpened copy when some
      // region is still unread.
      if (turns(turned, angle) && every.Unread() > 0) {
        const Raster sharp = SharpenedCopy(turned, 1, host.Pool(), &stop);
        turns(sharp, angle);
      }
    }
  }
  several.found = std::move(every.Found());
  several.thrown = std::move(every.Thrown());
  several.unreadRegions = every.Unread(readBefore);
  return several;
}

}  // namespace kelvaro
