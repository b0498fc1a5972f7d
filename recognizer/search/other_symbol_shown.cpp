// Whether a picture shows a symbol besides the one the schedule read: the census outside its
// outline, and the regions inside it on the view and split that read it.
#include "recognizer/search/other_symbol_shown.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "recognizer/image/local_binarize.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/region_readings.h"

namespace kelvaro {

namespace {

// A read outline's sides are taken this many pixels and this share of their length longer at
// each end when the census looks for patterns outside it.
constexpr double kEndAllowance = 4.0;
constexpr double kEndShare = 0.03;
constexpr std::int32_t kSplitThreshold = 128;
// The quiet zone kept around an outline when the regions inside it are looked for.
constexpr double kPieceMargin = 16.0;
constexpr double kPieceMarginShare = 0.05;

// The outline with its sides lengthened at both ends: a census line just past the last row that
// the fit found may still cross the symbol's own patterns.
Quad Lengthened(const Quad& outline) {
  Quad longer = outline;
  for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 1}, {3, 2}}) {
    const double dx = outline[b].x - outline[a].x;
    const double dy = outline[b].y - outline[a].y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) continue;
    const double by = (kEndAllowance + kEndShare * length) / length;
    longer[a] = {outline[a].x - by * dx, outline[a].y - by * dy};
    longer[b] = {outline[b].x + by * dx, outline[b].y + by * dy};
  }
  return longer;
}

// A part of the picture with the place of its first pixel there: the box of an outline and a
// margin around it (PieceAround, its pixels in `cut`), or the whole picture.
struct Piece {
  RasterView raster;
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  Raster cut;
};

Piece PieceAround(const RasterView& pristine, const Quad& outline) {
  double x0 = outline[0].x, x1 = x0, y0 = outline[0].y, y1 = y0;
  for (const RealPoint& p : outline) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double margin = kPieceMargin + kPieceMarginShare * std::max(x1 - x0, y1 - y0);
  // Within the picture, whatever the outline's corners hold (an edge for a value that is none).
  const auto clamp = [](double v, std::int32_t last) {
    if (!(v >= 0.0)) return 0;
    return v >= last ? last : static_cast<std::int32_t>(v);
  };
  Piece piece;
  piece.left = clamp(x0 - margin, pristine.width - 1);
  piece.bottom = clamp(y0 - margin, pristine.height - 1);
  const std::int32_t width = clamp(x1 + margin, pristine.width - 1) + 1 - piece.left;
  const std::int32_t height = clamp(y1 + margin, pristine.height - 1) + 1 - piece.bottom;
  piece.cut = Raster(width, height);
  piece.raster = piece.cut;
  for (std::int32_t y = 0; y < height; ++y) {
    std::memcpy(piece.cut.Row(y).data(),
                pristine.pixels + static_cast<std::ptrdiff_t>(piece.bottom + y) * pristine.stride +
                    3 * static_cast<std::ptrdiff_t>(piece.left),
                3 * static_cast<std::size_t>(width));
  }
  return piece;
}

// The regions with both sides whose centres lie inside `outline` (anywhere without one), found
// on the view of `piece` that `transform` makes (no resampled view), split by `binarizer` at
// `threshold` as an extended attempt splits it, on a finer row step than the schedule's.
std::int32_t PairedRegionsInside(const Piece& piece, const RasterTransform& transform,
                                 std::string_view binarizer, std::int32_t threshold,
                                 const Quad* outline, const ReadStop& stop) {
  Raster turned;
  Raster copy;
  const RasterView* view = &piece.raster;
  if (transform.angle != 0.0) {
    turned = RotatedCopy(piece.raster, transform.angle, &stop);
    view = &turned.view();
  }
  RasterTransform copied = transform;
  copied.angle = 0.0;
  if (copied.turn != 0 || copied.mirrored || copied.scale != 1) {
    copy = TransformedCopy(*view, copied, nullptr, &stop);
    view = &copy.view();
  }
  Raster split;
  if (binarizer == kLocalBinarizer) {
    split = CopyRaster(*view, &stop);
    if (split.empty()) return 0;
    LocalBinarize(split, kLocalRadius * transform.scale, threshold, &stop);
    threshold = kSplitThreshold;
    view = &split.view();
  } else if (binarizer == kSharpened1Binarizer || binarizer == kSharpened2Binarizer) {
    split = SharpenedCopy(*view, binarizer == kSharpened1Binarizer ? 1 : 2, nullptr, &stop);
    view = &split.view();
  }
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(&stop);
  std::int32_t inside = 0;
  for (const SymbolRegion& region : RegionsAt(*object, *view, threshold, kFinerRowStep, true)) {
    if (region.startCount < 2 || region.stopCount < 2) continue;
    const RealPoint centre =
        MapToSource(transform, piece.raster.width, piece.raster.height, Centre(RegionBox(region)));
    const RealPoint place{centre.x + piece.left, centre.y + piece.bottom};
    inside += outline == nullptr || Inside(*outline, place) ? 1 : 0;
  }
  return inside;
}

// Whether the view of `whole` turned by `turn` (and mirrored when asked), split at `t0`, shows
// more than one region with both sides (inside `outline` when one is given).
bool SeveralRegionsAtMean(const Piece& whole, std::int32_t turn, bool mirrored, std::int32_t t0,
                          const Quad* outline, const ReadStop& stop) {
  RasterTransform transform;
  transform.turn = turn;
  transform.mirrored = mirrored;
  return PairedRegionsInside(whole, transform, kGlobalBinarizer, t0, outline, stop) > 1;
}

}  // namespace

PatternCensus CensusOf(const RasterView& pristine, std::int32_t t0, const ScheduleResult& first,
                       const ReadStop& stop) {
  return first.census ? *first.census : TakePatternCensus(pristine, t0, &stop);
}

bool OtherSymbolShown(const RasterView& pristine, std::int32_t t0, const ScheduleResult& first,
                      const ReadStop& stop) {
  // Nothing read: one symbol's sides are what the schedule's routes tried already; two of each
  // kind may be two symbols, whose patterns mixed in one fit.
  if (first.outcome != ScheduleOutcome::kRead) {
    const PatternCensus census = CensusOf(pristine, t0, first, stop);
    if (TwoSymbolsShown(census)) return true;
    // Stacked symbols' sides chain across narrow quiet zones: the regions of each turn that
    // stacks both kinds, at `t0`, tell them apart.
    const Piece whole{pristine, 0, 0, Raster{}};
    for (std::size_t i = 0; i < kCensusTurns.size(); ++i) {
      if (std::min(census.stacked[i][0], census.stacked[i][1]) < 2) continue;
      if (SeveralRegionsAtMean(whole, kCensusTurns[i], false, t0, nullptr, stop)) return true;
    }
    return false;
  }
  const std::vector<Quad> covered{Lengthened(first.corners)};
  // The search's census, where it ran, less the outline; else one taken without it.
  if (first.census ? BothKindsStackedOutside(*first.census, covered)
                   : BothKindsStacked(TakePatternCensus(pristine, t0, covered, &stop))) {
    return true;
  }
  if (!first.extended) {
    const Piece piece = PieceAround(pristine, covered[0]);
    return PairedRegionsInside(piece, RasterTransform{}, kGlobalBinarizer, first.threshold,
                               &covered[0], stop) > 1;
  }
  const ExtendedAttemptReport& attempt = first.extendedAttempt;
  // Merged matrices were read at the twenty attempts' thresholds, none of them the attempt's.
  const bool merged = attempt.binarizer == kMergedMatrices;
  // Turned back, a piece around the outline may cut a neighbour off: the whole picture.
  const Piece whole{pristine, 0, 0, Raster{}};
  if (!attempt.transform.rectified &&
      PairedRegionsInside(whole, attempt.transform, merged ? kGlobalBinarizer : attempt.binarizer,
                          merged ? t0 : attempt.threshold, &covered[0], stop) == 1) {
    return false;
  }
  // The view does not show its one region (a resampled view shows none, a shadow may cut one in
  // two): two sides of each kind in one turn of the search's census read on; else the regions
  // inside the outline at `t0`, in the attempt's quarter turn, tell neighbours apart.
  if (!first.census || TwoSymbolsShown(*first.census)) return true;
  return SeveralRegionsAtMean(whole, attempt.transform.turn, attempt.transform.mirrored, t0,
                              &covered[0], stop);
}

}  // namespace kelvaro
