// The regions of one picture read one by one at the schedule's thresholds, decoded with the
// extended decoding, and kept once per payload.
#include "recognizer/search/several_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/symbol_regions.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/extended_decode.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/threads/task_set.h"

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
// Two readings of one symbol outline it alike; a fit over two stacked neighbours is twice as large.
constexpr double kSameArea = 1.5;
// Half the design's row step: every symbol of 3 rows of 3 modules at 2 px is crossed twice.
constexpr std::int32_t kFinerRowStep = 10;
// The extended search's sample lines for the column grid: tall symbols want more than 15.
constexpr std::int32_t kGroupedSampleLineCount = 30;

bool Known(const std::vector<ScheduleResult>& found, const DecodedSymbol& symbol) {
  return std::any_of(found.begin(), found.end(), [&](const ScheduleResult& r) {
    return r.symbol.payload == symbol.payload && r.symbol.macro == symbol.macro;
  });
}

// The binarized raster back into the object's image, which has its shape.
void Restore(const ImageBuffer& binary, PDF417& object) {
  std::memcpy(object.image.pixels, binary.pixels,
              static_cast<std::size_t>(binary.stride) * static_cast<std::size_t>(binary.height));
}

}  // namespace

namespace {

// What one threshold's regions gave, before the schedule keeps them in order.
struct RegionReading {
  bool decoded = false;
  bool paired = false;    // a start side and a stop side: it looked like a symbol
  bool outlined = false;  // both sides fitted, their reading failed: `outline` holds them
  std::array<PixelPoint, 8> outline{};
  SymbolRegion region;
  ScheduleResult result;
};

struct ThresholdRegions {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::int32_t rowStep = kPassRowStep;
  std::vector<RegionReading> regions;  // empty: the threshold showed no region
  std::size_t task = 0;
  std::exception_ptr error;
};

// Every region that the threshold's candidates show, read in turn on the one binarized raster.
// `grouped`: from the larger candidate table, each region on cleared samples and edge points, so
// that no reading depends on what the object read before, here or in another object on the pool.
void ReadRegionsAt(PDF417& object, const ImageBuffer& pristine, ThresholdRegions& unit,
                   bool grouped) {
  ImageBuffer binary{};
  ReleaseOnExit releaseBinary{binary};
  ReleaseImageBuffer(object.image);
  CopyImageBuffer(pristine, object.image, object.stop.Stop());
  SetThreshold(object, static_cast<std::uint8_t>(unit.threshold));
  Binarize(object);
  if (grouped) object.candidateLimit = kMaxGroupedCandidates;
  CollectCandidates(object, unit.rowStep);
  object.candidateLimit = kMaxCandidates;
  std::vector<SymbolRegion> regions = FindSymbolRegions(object, unit.rowStep);
  if (regions.empty()) return;
  CopyImageBuffer(object.image, binary, object.stop.Stop());
  for (SymbolRegion& region : regions) {
    RegionReading& reading = unit.regions.emplace_back();
    reading.paired = region.startCount >= 2 && region.stopCount >= 2;
    Restore(binary, object);
    if (grouped) {
      std::fill_n(object.codewordSamples.get(), kCodewordSamplesSize, std::uint8_t{0});
      object.edgePoints = {};
    }
    std::int32_t status = -1;
    try {
      status = RecognitionPassInRegion(object, region, unit.rowStep,
                                       grouped ? kGroupedSampleLineCount : kPassSampleLineCount);
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      status = -1;
    }
    if (grouped) reading.region = std::move(region);
    if (status > 4) {
      reading.outlined = true;
      reading.outline = object.edgePoints;
    }
    if (status != 0) continue;
    ScheduleResult& result = reading.result;
    ExtendedDecodeDimensions dimensions;
    if (DecodeExtended(object, result.symbol, dimensions) < 0) continue;
    reading.decoded = true;
    result.outcome = ScheduleOutcome::kRead;
    result.attempt = unit.attempt;
    result.threshold = unit.threshold;
    result.corners = OuterCorners(object.edgePoints);
    result.compact = object.compactForm;
    result.mirrored = dimensions.rowsReversed;
    result.rows = dimensions.rows;
    result.columns = dimensions.columns;
    result.ecLevel = dimensions.ecLevel;
  }
}

// The twenty thresholds' regions of `raster` handed to `take` in order, until it returns true.
// With a pool, the thresholds a few ahead of the one taken up are read on it, each in an object
// of its own: most pictures end after the first thresholds.
void ReadByThreshold(const ImageBuffer& raster, std::int32_t t0, std::int32_t rowStep, bool grouped,
                     AttemptHost& host, const ReadStop& stop,
                     const std::function<bool(ThresholdRegions&)>& take) {
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(&stop);
  std::vector<ThresholdRegions> units(static_cast<std::size_t>(kRecognitionAttempts));
  for (std::size_t u = 0; u < units.size(); ++u) {
    units[u].attempt = static_cast<std::int32_t>(u);
    units[u].threshold = AttemptThreshold(t0, units[u].attempt);
    units[u].rowStep = rowStep;
  }
  WorkPool* pool = host.Pool();
  std::optional<TaskSet> tasks;
  if (pool != nullptr) tasks.emplace(pool);
  const std::size_t ahead = pool == nullptr ? 0 : pool->ThreadCount();
  std::size_t launched = 0;
  const auto launch = [&](std::size_t until) {
    for (; launched < std::min(until, units.size()); ++launched) {
      ThresholdRegions& unit = units[launched];
      unit.task = tasks->Add([&raster, &unit, &stop, grouped] {
        try {
          const auto own = std::make_unique<PDF417>();
          own->stop = StopMeter(&stop);
          const ReleaseOnExit release{own->image};
          ReadRegionsAt(*own, raster, unit, grouped);
        } catch (...) {
          unit.error = std::current_exception();
        }
      });
    }
  };
  const ReleaseOnExit release{object->image};
  for (ThresholdRegions& unit : units) {
    stop.Check();
    if (tasks) {
      launch(static_cast<std::size_t>(unit.attempt) + 1 + ahead);
      tasks->Wait(unit.task, true, &stop);
      if (unit.error) std::rethrow_exception(unit.error);
    } else {
      // No reading may depend on the thresholds before: each starts on cleared samples, as in an
      // object of its own on the pool.
      std::fill_n(object->codewordSamples.get(), kCodewordSamplesSize, std::uint8_t{0});
      ReadRegionsAt(*object, raster, unit, grouped);
    }
    if (take(unit)) return;
  }
}

}  // namespace

std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop) {
  std::vector<ScheduleResult> found;
  if (pristine.pixels == nullptr || maxSymbols < 1) return found;
  ReadByThreshold(pristine, t0, kPassRowStep, false, host, stop, [&](ThresholdRegions& unit) {
    if (unit.regions.empty()) return false;
    std::size_t read = 0;
    for (RegionReading& reading : unit.regions) {
      if (!reading.decoded) continue;
      ++read;
      if (Known(found, reading.result.symbol)) continue;
      found.push_back(std::move(reading.result));
      if (static_cast<std::int32_t>(found.size()) >= maxSymbols) return true;
    }
    return read == unit.regions.size();
  });
  return found;
}

namespace {

using Quad = std::array<RealPoint, 4>;

RealPoint Centre(const Quad& q) {
  return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4.0, (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0};
}

// Inside the quadrilateral whichever way round its corners go.
bool Inside(const Quad& q, RealPoint p) {
  bool positive = false, negative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const RealPoint a = q[i], b = q[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    positive = positive || cross > 0.0;
    negative = negative || cross < 0.0;
  }
  return !(positive && negative);
}

}  // namespace

namespace {

double Area(const Quad& q) {
  double twice = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    twice += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
  }
  return std::abs(twice) / 2.0;
}

}  // namespace

bool Overlapping(const Quad& a, const Quad& b) {
  return Inside(a, Centre(b)) || Inside(b, Centre(a));
}

bool SamePlace(const Quad& a, const Quad& b) {
  const double larger = std::max(Area(a), Area(b));
  const double smaller = std::min(Area(a), Area(b));
  return Inside(a, Centre(b)) && Inside(b, Centre(a)) && larger <= kSameArea * smaller;
}

namespace {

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
      const auto reaches = [&box](const Quad& place) {
        return Overlapping(place, box) ||
               std::any_of(box.begin(), box.end(), [&](RealPoint p) { return Inside(place, p); }) ||
               std::any_of(place.begin(), place.end(), [&](RealPoint p) { return Inside(box, p); });
      };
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
};

}  // namespace

SeveralSymbols ReadEverySymbol(const ImageBuffer& pristine, std::int32_t t0,
                               std::int32_t maxSymbols, const std::vector<Quad>& readBefore,
                               AttemptHost& host, const ReadStop& stop) {
  SeveralSymbols several;
  if (pristine.pixels == nullptr || maxSymbols < 1) return several;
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
  several.unreadRegions = every.Unread(readBefore);
  return several;
}

void SortInReadingOrder(std::vector<ReadResult>& results) {
  const auto top = [](const ReadResult& r) {
    return std::min({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto bottom = [](const ReadResult& r) {
    return std::max({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto left = [](const ReadResult& r) {
    return std::min({r.corners[0].x, r.corners[1].x, r.corners[2].x, r.corners[3].x});
  };
  std::stable_sort(results.begin(), results.end(),
                   [&](const ReadResult& a, const ReadResult& b) { return top(a) < top(b); });
  // Bands of symbols whose rows overlap the band's first, each band left to right.
  auto bandStart = results.begin();
  while (bandStart != results.end()) {
    std::int32_t bandBottom = bottom(*bandStart);
    auto bandEnd = std::next(bandStart);
    while (bandEnd != results.end() && top(*bandEnd) < bandBottom) {
      bandBottom = std::max(bandBottom, bottom(*bandEnd));
      ++bandEnd;
    }
    std::stable_sort(bandStart, bandEnd,
                     [&](const ReadResult& a, const ReadResult& b) { return left(a) < left(b); });
    bandStart = bandEnd;
  }
}

}  // namespace kelvaro
