// Every symbol of one picture: its views (upright, turned, mirrored, turned upright from a tilt,
// outlines resampled), each view's regions read by threshold and kept once a place.
#include "recognizer/search/several_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/region_readings.h"

namespace kelvaro {

namespace {

// A turn is read when the census stacks this many patterns of each kind in it.
constexpr std::int32_t kMinStackedOfEachKind = 2;
// A sheet tilted this far off the quarter turns, by chains of both kinds that agree, is read on a
// copy turned upright too; no such copy beyond this many pixels.
constexpr std::int32_t kMinTiltSupport = 2;
constexpr double kSmallestTilt = 7.0;
constexpr std::int64_t kMaxCopyPixels = 24'000'000;
// An outline resampled upright at this enlargement, with this many quiet-zone pixels a scale.
constexpr std::int32_t kRectifiedScale = 2;
constexpr double kRectifiedMargin = 12.0;
// Half the design's row step: every symbol of 3 rows of 3 modules at 2 px is crossed twice.
constexpr std::int32_t kFinerRowStep = 10;
// A read outline's sides are taken this many pixels and this share of their length longer at
// each end when the census looks for patterns outside it.
constexpr double kEndAllowance = 4.0;
constexpr double kEndShare = 0.03;
// The quiet zone kept around an outline when the regions inside it are looked for.
constexpr double kPieceMargin = 16.0;
constexpr double kPieceMarginShare = 0.05;

// The box of the region's candidates over the rows its first bar covers, on its own copy.
Quad RegionBox(const SymbolRegion& region) {
  double left = 1e300, right = -1e300;
  for (const PatternCandidate& c : region.candidates) {
    left = std::min(left, static_cast<double>(std::min(c.firstX, c.lastX)));
    right = std::max(right, static_cast<double>(std::max(c.firstX, c.lastX)));
  }
  const auto low = static_cast<double>(region.lowestRow);
  const auto high = static_cast<double>(region.highestRow);
  return {RealPoint{left, low}, RealPoint{right, low}, RealPoint{right, high},
          RealPoint{left, high}};
}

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
  const ImageBuffer* raster = nullptr;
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
  EverySymbol(const ImageBuffer& pristine, std::int32_t t0, std::int32_t maxSymbols,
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
    // A symbol of a few rows may lie between two scan rows of the design's step: then the finer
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
      ImageBuffer copy = RectifiedCopy(*view.raster, rectified.view.transform.homography,
                                       rectified.width, rectified.height, host_.Pool(), &stop_);
      const ReleaseOnExit releaseCopy{copy};
      rectified.view.raster = &copy;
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

  const ImageBuffer& pristine_;
  std::int32_t t0_;
  std::int32_t maxSymbols_;
  AttemptHost& host_;
  const ReadStop& stop_;
  std::vector<Quad> places_;
  std::vector<ScheduleResult> found_;
  std::vector<Quad> unread_;
  std::vector<std::string> thrown_;
};

// The outline with its sides lengthened at both ends: a census line just past the last row that
// the fit found may still cross the symbol's own patterns.
Quad Lengthened(const Quad& outline) {
  Quad longer = outline;
  for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 1}, {3, 2}}) {
    const double dx = outline[b].x - outline[a].x;
    const double dy = outline[b].y - outline[a].y;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0) continue;
    const double by = (kEndAllowance + kEndShare * length) / length;
    longer[a] = {outline[a].x - by * dx, outline[a].y - by * dy};
    longer[b] = {outline[b].x + by * dx, outline[b].y + by * dy};
  }
  return longer;
}

// A symbol of its own shows stacked start and stop patterns in one turn.
bool BothKindsStacked(const PatternCensus& census) {
  return std::any_of(census.stacked.begin(), census.stacked.end(),
                     [](const auto& counts) { return counts[0] > 0 && counts[1] > 0; });
}

// A part of the picture with the place of its first pixel there: the box of an outline and a
// margin around it (PieceAround, owning its pixels), or the whole picture.
struct Piece {
  ImageBuffer raster{};
  std::int32_t left = 0;
  std::int32_t bottom = 0;
};

Piece PieceAround(const ImageBuffer& pristine, const Quad& outline) {
  double x0 = outline[0].x, x1 = x0, y0 = outline[0].y, y1 = y0;
  for (const RealPoint& p : outline) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double margin = kPieceMargin + kPieceMarginShare * std::max(x1 - x0, y1 - y0);
  const auto clamp = [](double v, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp(std::floor(v), 0.0, size * 1.0));
  };
  Piece piece;
  piece.left = clamp(x0 - margin, pristine.width - 1);
  piece.bottom = clamp(y0 - margin, pristine.height - 1);
  const std::int32_t width = clamp(x1 + margin, pristine.width - 1) + 1 - piece.left;
  const std::int32_t height = clamp(y1 + margin, pristine.height - 1) + 1 - piece.bottom;
  const auto stride = static_cast<std::int32_t>(StrideForWidth(width));
  piece.raster =
      ImageBuffer{AllocatePixels(std::int64_t{stride} * height), width, stride, height, 1};
  for (std::int32_t y = 0; y < height; ++y) {
    std::memcpy(piece.raster.pixels + static_cast<std::ptrdiff_t>(y) * stride,
                pristine.pixels + static_cast<std::ptrdiff_t>(piece.bottom + y) * pristine.stride +
                    3 * static_cast<std::ptrdiff_t>(piece.left),
                3 * static_cast<std::size_t>(width));
  }
  return piece;
}

// The regions with both sides whose centres lie inside `outline`, found on the view of `piece`
// that `transform` makes (no resampled view) at `threshold`, on a finer row step than the
// schedule's.
std::int32_t PairedRegionsInside(const Piece& piece, const RasterTransform& transform,
                                 std::int32_t threshold, const Quad& outline,
                                 const ReadStop& stop) {
  ImageBuffer turned{};
  const ReleaseOnExit releaseTurned{turned};
  ImageBuffer copy{};
  const ReleaseOnExit releaseCopy{copy};
  const ImageBuffer* view = &piece.raster;
  if (transform.angle != 0.0) {
    turned = RotatedCopy(piece.raster, transform.angle, &stop);
    view = &turned;
  }
  RasterTransform copied = transform;
  copied.angle = 0.0;
  if (copied.turn != 0 || copied.mirrored || copied.scale != 1) {
    copy = TransformedCopy(*view, copied, nullptr, &stop);
    view = &copy;
  }
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(&stop);
  const ReleaseOnExit release{object->image};
  std::int32_t inside = 0;
  for (const SymbolRegion& region : RegionsAt(*object, *view, threshold, kFinerRowStep, true)) {
    if (region.startCount < 2 || region.stopCount < 2) continue;
    const RealPoint centre =
        MapToSource(transform, piece.raster.width, piece.raster.height, Centre(RegionBox(region)));
    inside += Inside(outline, RealPoint{centre.x + piece.left, centre.y + piece.bottom}) ? 1 : 0;
  }
  return inside;
}

// True when the picture holds nothing besides what the schedule read: no start and stop
// patterns stacked outside its outline and, as a fit may span two neighbours whose sides lie in
// line, no second region with both sides inside it. The twenty attempts' fit is looked at on
// the picture at their threshold, where a region too tilted to be found spans nothing either;
// the extended search's on the view it read and must show the one region there.
bool NothingElseShown(const ImageBuffer& pristine, std::int32_t t0, const ScheduleResult& first,
                      const ReadStop& stop) {
  // Nothing read: any pattern stacked or chained may be a symbol's that a region reads or
  // counts unread.
  if (first.outcome != ScheduleOutcome::kRead) {
    return !AnyStackedPattern(TakePatternCensus(pristine, t0, &stop));
  }
  const std::vector<Quad> covered{Lengthened(first.corners)};
  if (BothKindsStacked(TakePatternCensus(pristine, t0, covered, &stop))) return false;
  if (!first.extended) {
    Piece piece = PieceAround(pristine, covered[0]);
    const ReleaseOnExit releasePiece{piece.raster};
    return PairedRegionsInside(piece, RasterTransform{}, first.threshold, covered[0], stop) <= 1;
  }
  const ExtendedAttemptReport& attempt = first.extendedAttempt;
  if (attempt.transform.rectified) return false;
  const std::int32_t threshold = attempt.binarizer == kLocalBinarizer ? t0 : attempt.threshold;
  // Turned back, a piece around the outline may cut a neighbour off: the whole picture.
  const Piece whole{pristine, 0, 0};
  return PairedRegionsInside(whole, attempt.transform, threshold, covered[0], stop) == 1;
}

}  // namespace

SeveralSymbols ReadEverySymbol(const ImageBuffer& pristine, std::int32_t t0,
                               std::int32_t maxSymbols, const ScheduleResult& first,
                               AttemptHost& host, const ReadStop& stop) {
  SeveralSymbols several;
  if (pristine.pixels == nullptr || maxSymbols < 1) return several;
  std::vector<Quad> readBefore;
  if (first.outcome == ScheduleOutcome::kRead) readBefore.push_back(first.corners);
  if (NothingElseShown(pristine, t0, first, stop)) return several;
  EverySymbol every(pristine, t0, maxSymbols, host, stop);
  // The turns the census shows; then, while some region is left unread, their mirrored copies.
  const auto turns = [&](const ImageBuffer& raster, double angle) {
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
        ImageBuffer copy = TransformedCopy(raster, copied, host.Pool(), &stop);
        const ReleaseOnExit releaseCopy{copy};
        if (!every.Read(View{transform, &copy})) return false;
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
      ImageBuffer turned = RotatedCopy(pristine, angle, &stop);
      const ReleaseOnExit releaseTurned{turned};
      // Turned once on paper and once here, fine modules blur: a sharpened copy when some
      // region is still unread.
      if (turns(turned, angle) && every.Unread() > 0) {
        ImageBuffer sharp = SharpenedCopy(turned, 1, host.Pool(), &stop);
        const ReleaseOnExit releaseSharp{sharp};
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
