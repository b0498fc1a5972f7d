// Grouping the pattern candidates into columns, one per symbol side, pairing each start column
// with its stop column, and the pass that reads one such group.
#include "recognizer/pass/symbol_regions.h"

#include <algorithm>
#include <cmath>

#include "recognizer/image/binarize.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/one_sided_pass.h"
#include "recognizer/pass/recognition_pass.h"

namespace kelvaro {

namespace {

constexpr double kInLine = 3.5;           // pixels off the column's line
constexpr double kWidthTolerance = 0.3;   // share of the pattern width
constexpr std::int32_t kMaxRowGap = 2;    // row steps between two members of a column
constexpr std::int32_t kMaxBarBreak = 2;  // light pixel rows tolerated in the wide first bar
constexpr double kDistanceSpread = 0.15;  // of a codeword, plus the line tolerance, per side
constexpr double kMinCodewords = 3.0;     // start to stop: indicator, data and indicator
constexpr double kMaxCodewords = 32.5;

struct Column {
  std::vector<PatternCandidate> members;
  std::int32_t lowestRow = 0;  // the first bar's ends along the column's line
  std::int32_t highestRow = 0;
};

std::int32_t Width(const PatternCandidate& c) {
  return c.lastX - c.firstX + 1;
}

bool Dark(const ImageBuffer& image, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  return image.pixels[static_cast<std::ptrdiff_t>(y) * image.stride + 3 * x] != 255;
}

// The middle of the pattern's wide first bar, followed from one candidate to the next, is dark
// on every pixel row between them but for a speck: no gap between two stacked symbols.
bool FirstBarUnbroken(const ImageBuffer& image, const PatternCandidate& from,
                      const PatternCandidate& to, double barMiddle) {
  std::int32_t light = 0;
  const double dy = to.firstY - from.firstY;
  for (std::int32_t y = from.firstY + 1; y < to.firstY; ++y) {
    const double f = (y - from.firstY) / dy;
    const double x = from.firstX + f * (to.firstX - from.firstX) +
                     barMiddle * (Width(from) + f * (Width(to) - Width(from)));
    if (Dark(image, static_cast<std::int32_t>(std::lround(x)), y)) {
      light = 0;
    } else if (++light > kMaxBarBreak) {
      return false;
    }
  }
  return true;
}

// Where the column expects its next member's first point on row y.
double PredictedX(const std::vector<PatternCandidate>& column, std::int32_t y) {
  const PatternCandidate& last = column.back();
  if (column.size() < 2) return last.firstX;
  const PatternCandidate& before = column[column.size() - 2];
  const double slope =
      static_cast<double>(last.firstX - before.firstX) / (last.firstY - before.firstY);
  return last.firstX + slope * (y - last.firstY);
}

// The last row, walking from `from` in `direction` (±1) along the column's line, on which the
// first bar is still dark, bridging specks.
std::int32_t BarEnd(const ImageBuffer& image, const PatternCandidate& from, double slope,
                    double barMiddle, std::int32_t direction) {
  std::int32_t end = from.firstY;
  std::int32_t light = 0;
  for (std::int32_t y = from.firstY + direction; y >= 0 && y < image.height; y += direction) {
    const double x = from.firstX + slope * (y - from.firstY) + barMiddle * Width(from);
    if (Dark(image, static_cast<std::int32_t>(std::lround(x)), y)) {
      end = y;
      light = 0;
    } else if (++light > kMaxBarBreak) {
      break;
    }
  }
  return end;
}

std::vector<Column> FindColumns(const CandidateTable& table, const ImageBuffer& image,
                                std::uint8_t kind, std::int32_t rowStep) {
  // The first bar is 8 of the start pattern's 17 modules, 7 of the stop pattern's 18.
  const double barMiddle = kind == kStartKind ? 4.0 / 17.0 : 3.5 / 18.0;
  std::vector<std::vector<PatternCandidate>> columns;
  for (std::int32_t i = 0; i < table.candidateCount; ++i) {
    const PatternCandidate& c = table.candidates[static_cast<std::size_t>(i)];
    if (c.kind != kind) continue;
    std::vector<PatternCandidate>* best = nullptr;
    double bestOff = 0.0;
    for (std::vector<PatternCandidate>& column : columns) {
      const PatternCandidate& last = column.back();
      const std::int32_t dy = c.firstY - last.firstY;
      if (dy <= 0 || dy > kMaxRowGap * rowStep) continue;
      // A column's second member may lean up to about 27 degrees; later ones follow its line.
      const double off = std::abs(c.firstX - PredictedX(column, c.firstY));
      const double allowed = column.size() < 2 ? 0.5 * dy : kInLine;
      if (off > allowed) continue;
      if (std::abs(Width(c) - Width(last)) > kWidthTolerance * Width(last)) continue;
      if (best != nullptr && off >= bestOff) continue;
      if (!FirstBarUnbroken(image, last, c, barMiddle)) continue;
      best = &column;
      bestOff = off;
    }
    if (best != nullptr) {
      best->push_back(c);
    } else {
      columns.push_back({c});
    }
  }
  std::vector<Column> found;
  for (std::vector<PatternCandidate>& members : columns) {
    if (members.size() < 2) continue;
    const PatternCandidate& low = members.front();
    const PatternCandidate& high = members.back();
    const double slope = static_cast<double>(high.firstX - low.firstX) / (high.firstY - low.firstY);
    found.push_back({std::move(members), BarEnd(image, low, slope, barMiddle, -1),
                     BarEnd(image, high, slope, barMiddle, 1)});
  }
  return found;
}

const PatternCandidate* OnRow(const Column& column, std::int32_t y) {
  for (const PatternCandidate& c : column.members) {
    if (c.firstY == y) return &c;
  }
  return nullptr;
}

struct Pairing {
  double distance = 0.0;  // mean, stop's first pixel less start's last pixel
  bool valid = false;
};

// The stop column `stops` as the right side of the symbol whose start column is `starts`.
Pairing Pair(const Column& starts, const Column& stops, const std::vector<Column>& allStarts) {
  double low = 1e300, high = -1e300, sum = 0.0, width = 0.0;
  std::int32_t shared = 0;
  for (const PatternCandidate& s : starts.members) {
    const PatternCandidate* t = OnRow(stops, s.firstY);
    if (t == nullptr) continue;
    const double d = t->firstX - s.lastX;
    low = std::min(low, d);
    high = std::max(high, d);
    sum += d;
    width += Width(s);
    ++shared;
    for (const Column& other : allStarts) {
      if (&other == &starts) continue;
      const PatternCandidate* o = OnRow(other, s.firstY);
      if (o != nullptr && o->firstX > s.lastX && o->firstX < t->firstX) return {};
    }
  }
  if (shared < 2) return {};
  const double mean = sum / shared;
  const double codeword = width / shared;
  if (mean < kMinCodewords * codeword || mean > kMaxCodewords * codeword) return {};
  if (high - low > kDistanceSpread * codeword + 2 * kInLine) return {};
  return {mean, true};
}

struct Extent {
  std::int32_t top = 0;  // the raster is stored bottom row first: the top has the larger y
  std::int32_t bottom = 0;
  std::int32_t left = 0;
};

Extent ExtentOf(const SymbolRegion& region) {
  Extent e{region.candidates.front().firstY, region.candidates.front().firstY,
           region.candidates.front().firstX};
  for (const PatternCandidate& c : region.candidates) {
    e.top = std::max(e.top, c.firstY);
    e.bottom = std::min(e.bottom, c.firstY);
    e.left = std::min(e.left, c.firstX);
  }
  return e;
}

// Top to bottom by bands of regions that share rows, left to right within a band.
void SortInReadingOrder(std::vector<SymbolRegion>& regions) {
  std::sort(regions.begin(), regions.end(), [](const SymbolRegion& a, const SymbolRegion& b) {
    return ExtentOf(a).top > ExtentOf(b).top;
  });
  for (std::size_t first = 0; first < regions.size();) {
    const Extent band = ExtentOf(regions[first]);
    std::size_t end = first + 1;
    while (end < regions.size() && ExtentOf(regions[end]).top >= band.bottom) ++end;
    std::sort(regions.begin() + static_cast<std::ptrdiff_t>(first),
              regions.begin() + static_cast<std::ptrdiff_t>(end),
              [](const SymbolRegion& a, const SymbolRegion& b) {
                return ExtentOf(a).left < ExtentOf(b).left;
              });
    first = end;
  }
}

// The point of the line through a and b on row y.
PixelPoint AtRow(const PixelPoint& a, const PixelPoint& b, std::int32_t y) {
  if (a.y == b.y) return {a.x, y};
  const double f = static_cast<double>(y - a.y) / (b.y - a.y);
  return {RoundToNearest(a.x + f * (b.x - a.x)), y};
}

// Pulls the ends of the side fitted in edgePoints[base .. base + 3] back to the region's rows:
// pushed outward, an end bridges a narrow gap into the symbol stacked above or below.
void KeepSideInRows(Outline& outline, std::size_t base, const SymbolRegion& region) {
  auto& p = outline.edgePoints;
  for (std::size_t end = 0; end < 2; ++end) {  // end B at base, end A at base + 2
    const std::size_t here = base + 2 * end;
    const std::size_t there = base + 2 * (1 - end);
    const std::int32_t y = p[here].y;
    const std::int32_t limit = std::clamp(y, region.lowestRow, region.highestRow);
    if (limit == y || p[there].y == y) continue;
    const PixelPoint first = AtRow(p[there], p[here], limit);
    const PixelPoint last = AtRow(p[there + 1], p[here + 1], limit);
    p[here] = first;
    p[here + 1] = last;
  }
}

}  // namespace

std::vector<SymbolRegion> FindSymbolRegions(const CandidateTable& table, const ImageBuffer& image,
                                            std::int32_t rowStep) {
  if (image.pixels == nullptr || image.stride / 3 < image.width || rowStep < 1) return {};
  const std::vector<Column> starts = FindColumns(table, image, kStartKind, rowStep);
  const std::vector<Column> stops = FindColumns(table, image, kStopKind, rowStep);

  // Nearest pairs first, each column in one pair at most.
  struct Candidate {
    std::size_t start;
    std::size_t stop;
    double distance;
  };
  std::vector<Candidate> pairs;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    for (std::size_t t = 0; t < stops.size(); ++t) {
      const Pairing p = Pair(starts[s], stops[t], starts);
      if (p.valid) pairs.push_back({s, t, p.distance});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  std::vector<std::int32_t> stopOf(starts.size(), -1);
  std::vector<bool> stopTaken(stops.size(), false);
  for (const Candidate& p : pairs) {
    if (stopOf[p.start] >= 0 || stopTaken[p.stop]) continue;
    stopOf[p.start] = static_cast<std::int32_t>(p.stop);
    stopTaken[p.stop] = true;
  }

  const auto inTableOrder = [](std::vector<PatternCandidate>& candidates) {
    // Scan rows upward, start candidates before stop ones, left to right.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PatternCandidate& a, const PatternCandidate& b) {
                       if (a.firstY != b.firstY) return a.firstY < b.firstY;
                       if (a.kind != b.kind) return a.kind < b.kind;
                       return a.firstX < b.firstX;
                     });
  };
  std::vector<SymbolRegion> regions;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    SymbolRegion region;
    region.candidates = starts[s].members;
    region.startCount = static_cast<std::int32_t>(starts[s].members.size());
    region.lowestRow = starts[s].lowestRow;
    region.highestRow = starts[s].highestRow;
    if (stopOf[s] >= 0) {
      const Column& stop = stops[static_cast<std::size_t>(stopOf[s])];
      region.candidates.insert(region.candidates.end(), stop.members.begin(), stop.members.end());
      region.stopCount = static_cast<std::int32_t>(stop.members.size());
    }
    inTableOrder(region.candidates);
    regions.push_back(std::move(region));
  }
  // A stop column without a start column: a symbol whose start side is lost.
  for (std::size_t t = 0; t < stops.size(); ++t) {
    if (stopTaken[t]) continue;
    SymbolRegion region;
    region.candidates = stops[t].members;
    region.stopCount = static_cast<std::int32_t>(stops[t].members.size());
    region.lowestRow = stops[t].lowestRow;
    region.highestRow = stops[t].highestRow;
    inTableOrder(region.candidates);
    regions.push_back(std::move(region));
  }
  SortInReadingOrder(regions);
  return regions;
}

PassStatus RecognitionPassInRegion(PDF417& object, const SymbolRegion& region, std::int32_t rowStep,
                                   std::int32_t sampleLineCount) {
  if (!PassArgumentsValid(object, rowStep, sampleLineCount)) return PassStatus::kBadArguments;
  Binarize(object.image, object.grey, object.threshold, object.stop);
  return ReadSymbolRegion(object, region, rowStep, sampleLineCount);
}

PassStatus ReadSymbolRegion(PDF417& object, const SymbolRegion& region, std::int32_t rowStep,
                            std::int32_t sampleLineCount) {
  CandidateTable& table = object.candidateTable;
  const auto count = std::min(region.candidates.size(), table.candidates.size());
  std::copy_n(region.candidates.begin(), count, table.candidates.begin());
  table.candidateCount = static_cast<std::int32_t>(count);
  const RunReader reader = object.Reader();
  if (region.startCount < 2 && region.stopCount < 2) return PassStatus::kNoCandidates;

  for (PixelPoint& point : object.outline.edgePoints) point.x = -1;
  RealPoint intersection{0.0, 0.0};
  PassStatus status = PassStatus::kNoStartSide;
  if (region.startCount >= 2) {
    FitPatternSide(reader, table, object.outline, kStartKind, region.startCount, rowStep,
                   intersection);
    if (StartSideFitted(object.outline)) {
      KeepSideInRows(object.outline, 0, region);
      if (region.stopCount >= 2) {
        FitPatternSide(reader, table, object.outline, kStopKind, region.stopCount, rowStep,
                       intersection);
        if (StopSideFitted(object.outline)) {
          KeepSideInRows(object.outline, 4, region);
          status = ReadOutline(object, BuildEdgeLines(object.outline), sampleLineCount);
          if (status == PassStatus::kRead) return status;
        }
      }
      status = ReadFromStartSide(object, sampleLineCount);
      if (status == PassStatus::kRead) return status;
    }
  }
  if (region.stopCount < 2) return status;
  // Whatever the start side's reading placed there is not a fitted stop side.
  for (std::size_t i = 4; i < 8; ++i) object.outline.edgePoints[i].x = -1;
  FitPatternSide(reader, table, object.outline, kStopKind, region.stopCount, rowStep, intersection);
  if (!StopSideFitted(object.outline)) return status;
  KeepSideInRows(object.outline, 4, region);
  return ReadFromStopSide(object, sampleLineCount);
}

}  // namespace kelvaro
