// The one-sided attempt: one side fitted as usual, the other placed where its row indicators
// say the rows end, then the reader stages of the two-sided pass on that outline.
#include "recognizer/pass/one_sided_pass.h"

#include <algorithm>
#include <cmath>

#include "recognizer/image/binarize.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/locate/segment_sampling.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/side_row_indicators.h"

namespace kelvaro {

namespace {

// A found boundary is kept while it lies this share of a codeword from where it should be.
constexpr double kBoundaryTolerance = 0.25;
constexpr double kCodewordModules = 17.0;
constexpr double kStopPatternModules = 18.0;
constexpr double kStopPatternCodewords = kStopPatternModules / kCodewordModules;
// A whole symbol's right indicator and stop pattern.
constexpr double kWholeEndModules = kCodewordModules + kStopPatternModules;

double Distance(const RealPoint& a, const RealPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

RealPoint Real(const PixelPoint& p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

PixelPoint Offset(const PixelPoint& from, const RealPoint& direction, double distance) {
  return {RoundToNearest(from.x + direction.x * distance),
          RoundToNearest(from.y + direction.y * distance)};
}

// One end of the boundaries: from the start side's inner corner along its edge line.
void CompleteEnd(std::span<RealPoint> ends, const RealPoint& corner, const Line& edge,
                 const RealPoint& towardStop, double codewordLength, std::int32_t kept,
                 std::int32_t wanted) {
  RealPoint spacing;  // from one boundary to the next
  if (kept > 0) {
    const RealPoint& last = ends[static_cast<std::size_t>(kept - 1)];
    spacing = {(last.x - corner.x) / kept, (last.y - corner.y) / kept};
  } else {
    // Along the edge line, in the direction of the placed stop corner.
    const RealPoint ahead =
        edge.orientation == 1
            ? RealPoint{corner.x + 1.0, edge.slope * (corner.x + 1.0) + edge.intercept}
            : RealPoint{edge.slope * (corner.y + 1.0) + edge.intercept, corner.y + 1.0};
    double dx = ahead.x - corner.x;
    double dy = ahead.y - corner.y;
    if (dx * towardStop.x + dy * towardStop.y < 0) {
      dx = -dx;
      dy = -dy;
    }
    const double length = std::hypot(dx, dy);
    spacing = {dx / length * codewordLength, dy / length * codewordLength};
  }
  for (std::int32_t b = kept; b < wanted; ++b) {
    const RealPoint& before = b == 0 ? corner : ends[static_cast<std::size_t>(b - 1)];
    ends[static_cast<std::size_t>(b)] = {before.x + spacing.x, before.y + spacing.y};
  }
}

}  // namespace

bool StartSideFitted(const Outline& outline) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (outline.edgePoints[i].x == -1) return false;
  }
  return true;
}

bool StopSideFitted(const Outline& outline) {
  for (std::size_t i = 4; i < 8; ++i) {
    if (outline.edgePoints[i].x == -1) return false;
  }
  return true;
}

std::int32_t CompleteColumnBoundaries(const Outline& outline, ColumnEnds& ends,
                                      const EdgeLines& lines, double codewordLength,
                                      std::int32_t found, std::int32_t wanted) {
  wanted = std::clamp(wanted, 0, kMaxColumnBoundaries);
  found = std::clamp(found, 0, wanted);
  const RealPoint cornerB = Real(outline.edgePoints[1]);
  const RealPoint cornerA = Real(outline.edgePoints[3]);
  std::int32_t kept = 0;
  for (; kept < found; ++kept) {
    const auto b = static_cast<std::size_t>(kept);
    const RealPoint& beforeB = kept == 0 ? cornerB : ends.columnEndsB[b - 1];
    const RealPoint& beforeA = kept == 0 ? cornerA : ends.columnEndsA[b - 1];
    const double errorB = std::abs(Distance(beforeB, ends.columnEndsB[b]) - codewordLength);
    const double errorA = std::abs(Distance(beforeA, ends.columnEndsA[b]) - codewordLength);
    if (errorB > kBoundaryTolerance * codewordLength ||
        errorA > kBoundaryTolerance * codewordLength) {
      break;
    }
  }
  const RealPoint towardB{outline.edgePoints[4].x - cornerB.x, outline.edgePoints[4].y - cornerB.y};
  const RealPoint towardA{outline.edgePoints[6].x - cornerA.x, outline.edgePoints[6].y - cornerA.y};
  CompleteEnd(ends.columnEndsB, cornerB, lines.edgeLineB, towardB, codewordLength, kept, wanted);
  CompleteEnd(ends.columnEndsA, cornerA, lines.edgeLineA, towardA, codewordLength, kept, wanted);
  return kept;
}

void CloseColumnAt(ImageBuffer& image, const RealPoint& endB, const RealPoint& endA,
                   const RealPoint& rowDirection) {
  const double bx = endB.x + rowDirection.x, by = endB.y + rowDirection.y;
  const double ax = endA.x + rowDirection.x, ay = endA.y + rowDirection.y;
  const double steps = std::ceil(std::max(std::abs(ax - bx), std::abs(ay - by)));
  if (!(steps >= 0.0 && steps < 1e6)) return;
  for (double i = 0.0; i <= steps; i += 1.0) {
    const double f = steps > 0.0 ? i / steps : 0.0;
    const std::int32_t x = RoundToNearest(bx + (ax - bx) * f);
    const std::int32_t y = RoundToNearest(by + (ay - by) * f);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
    std::uint8_t* pixel = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride + 3 * x;
    pixel[0] = pixel[1] = pixel[2] = 0;
  }
}

namespace {

// Along the rows, at the end of boundary `last`: from there to the next boundary.
RealPoint Spacing(const std::array<RealPoint, kMaxColumnBoundaries>& ends, std::size_t last) {
  return {ends[last].x - ends[last - 1].x, ends[last].y - ends[last - 1].y};
}

// Whether the symbol ends after boundary `last` (its last data column) in the compact form's
// one-module bar: on most lines across the rows, after the column's last space a bar about a
// module wide, then light for longer than any space of a codeword (six modules), up to the next
// codeword's bar in a whole symbol's right indicator. Read before anything is drawn there.
bool EndsInCompactBar(const RunReader& reader, const ColumnEnds& ends, std::size_t last) {
  const RunTable& runs = reader.runs;
  constexpr std::int32_t kLines = 5;
  constexpr double kWidestBar = 2.0;  // modules, for a blurred one
  constexpr double kReach = 9.0;      // modules: the bar, the widest space and a bar beyond
  const RealPoint& endB = ends.columnEndsB[last];
  const RealPoint& endA = ends.columnEndsA[last];
  const RealPoint stepB = Spacing(ends.columnEndsB, last);
  const RealPoint stepA = Spacing(ends.columnEndsA, last);
  std::int32_t votes = 0;
  for (std::int32_t k = 1; k <= kLines; ++k) {
    const double f = k / (kLines + 1.0);
    const double xs = endB.x + (endA.x - endB.x) * f;
    const double ys = endB.y + (endA.y - endB.y) * f;
    // A module along this line, between those of the two ends.
    const double mx = (stepB.x + (stepA.x - stepB.x) * f) / kCodewordModules;
    const double my = (stepB.y + (stepA.y - stepB.y) * f) / kCodewordModules;
    const double xe = xs + mx * kReach;
    const double ye = ys + my * kReach;
    SampleSegmentRuns(reader, xs, ys, xe, ye, LineThroughPoints(xs, ys, xe, ye));
    // Run lengths count pixels along the major axis, as does a module here.
    const double module = std::max(std::abs(mx), std::abs(my));
    const std::int32_t bar = runs.runCount > 0 && runs.runDark[0] == 0 ? 1 : 0;
    if (runs.runCount == bar + 2 && runs.runDark[static_cast<std::size_t>(bar)] != 0 &&
        runs.runLengths[static_cast<std::size_t>(bar)] <= kWidestBar * module) {
      ++votes;
    }
  }
  return 2 * votes > kLines;
}

// Modules along the rows from the end of boundary `last` to the last dark pixel within `reach`
// modules, on the line through the middle of that boundary; 0 when none is dark.
double DarkExtent(const RunReader& reader, const ColumnEnds& ends, std::size_t last, double reach) {
  const RunTable& runs = reader.runs;
  const RealPoint& endB = ends.columnEndsB[last];
  const RealPoint& endA = ends.columnEndsA[last];
  const RealPoint stepB = Spacing(ends.columnEndsB, last);
  const RealPoint stepA = Spacing(ends.columnEndsA, last);
  const double xs = (endB.x + endA.x) / 2.0;
  const double ys = (endB.y + endA.y) / 2.0;
  const double mx = (stepB.x + stepA.x) / 2.0 / kCodewordModules;
  const double my = (stepB.y + stepA.y) / 2.0 / kCodewordModules;
  const double module = std::max(std::abs(mx), std::abs(my));
  if (!(module > 0.0)) return 0.0;
  SampleSegmentRuns(reader, xs, ys, xs + mx * reach, ys + my * reach,
                    LineThroughPoints(xs, ys, xs + mx * reach, ys + my * reach));
  // Sample 0 lies one step before the boundary's end.
  std::int32_t sample = 0;
  std::int32_t lastDark = 0;
  for (std::int32_t run = 0; run < runs.runCount; ++run) {
    sample += runs.runLengths[static_cast<std::size_t>(run)];
    if (runs.runDark[static_cast<std::size_t>(run)] != 0) lastDark = sample - 1;
  }
  return lastDark > 1 ? (lastDark - 1) / module : 0.0;
}

// A stop side placed from the indicators' codeword length drifts from the symbol wherever that
// length is off (a symbol in perspective), and lies a right indicator and a stop pattern beyond a
// compact symbol. The boundaries found and completed end the last data column where it is: after
// it lies the compact form's bar, or a whole symbol's right indicator and stop pattern as far as
// they are dark, within their width and a little more. Nothing dark there: the symbol is cut
// after that column, and its side stays there.
void PlaceStopSideAfter(const ColumnEnds& grid, std::size_t last, bool compact, double extent,
                        Outline& outline) {
  double first = 0.0;
  double end = 1.0;
  if (!compact) {
    end = std::min(extent, kWholeEndModules);
    first = std::max(0.0, end - kStopPatternModules);
  }
  const auto at = [&](const std::array<RealPoint, kMaxColumnBoundaries>& ends, double modules,
                      double pixels) {
    const RealPoint step = Spacing(ends, last);
    const double length = std::hypot(step.x, step.y);
    const double along = modules / kCodewordModules + (length > 0.0 ? pixels / length : 0.0);
    return PixelPoint{RoundToNearest(ends[last].x + step.x * along),
                      RoundToNearest(ends[last].y + step.y * along)};
  };
  auto& p = outline.edgePoints;
  // From the first pixel after that column's end, to the last one of the bar or the pattern.
  const double past = end > first ? 1.0 : 0.0;
  p[4] = at(grid.columnEndsB, first, past);
  p[6] = at(grid.columnEndsA, first, past);
  p[5] = at(grid.columnEndsB, end, 0.0);
  p[7] = at(grid.columnEndsA, end, 0.0);
  outline.compactForm = compact;
}

// The reader stages on an outline whose other side was placed from `reading`'s indicators.
PassStatus ReadPlacedOutline(PDF417& object, const IndicatorReading& reading,
                             std::int32_t sampleLineCount, bool stopPlaced) {
  const IndicatorDimensions& size = reading.dimensions;
  const RunReader reader = object.Reader();
  Outline& outline = object.outline;
  ColumnEnds& ends = object.columnEnds;
  const EdgeLines lines = BuildEdgeLines(outline);
  std::int32_t found = 0;
  if (const PassStatus status =
          FindColumnBoundaries(reader, outline, lines, sampleLineCount, ends, found);
      status != PassStatus::kRead) {
    return status;
  }
  // A boundary after the left indicator and after each data column; the last closes at the
  // stop side, as the right indicator does in a whole symbol.
  const std::int32_t boundaries = size.columnCount + 1;
  const std::int32_t kept =
      CompleteColumnBoundaries(outline, ends, lines, reading.codewordLength, found, boundaries);
  const auto last = static_cast<std::size_t>(size.columnCount);
  const bool compact = stopPlaced && EndsInCompactBar(reader, ends, last);
  // As far as a whole symbol's right indicator and stop pattern reach, and a blur beyond.
  const double extent =
      stopPlaced && !compact ? DarkExtent(reader, ends, last, kWholeEndModules + 2.0) : 0.0;
  // The grid stops at the last codeword followed by more of the symbol. If the symbol is cut
  // there, that codeword's last space runs into the blank and the scan could not cut it; every
  // codeword begins with a bar, so one drawn where the next would begin closes it and covers no
  // module of an intact symbol.
  if (stopPlaced && kept < boundaries) {
    const auto b = static_cast<std::size_t>(kept);
    CloseColumnAt(object.image, ends.columnEndsB[b], ends.columnEndsA[b], reading.rowDirection);
  }

  RowScan scan;
  scan.rowLimit = size.rowCount - 1;
  if (const PassStatus status = ScanCodewordRows(reader, outline, ends, lines, boundaries,
                                                 object.samples, object.matrix, scan);
      status != PassStatus::kRead) {
    return status;
  }
  // The scan counts the rows by their clusters; the extent placed from the indicators is this
  // symbol's only if they say the same.
  const std::int32_t rows = scan.rowCounter > 0 ? scan.rowCounter + 1 : 0;
  if (rows != size.rowCount) return PassStatus::kIndicatorsDisagree;
  object.matrix.rowCount = rows;
  object.matrix.columnCount = size.columnCount;
  object.matrix.ecLevel = size.ecLevel;
  FillMissingCodewords(object.samples, object.matrix, scan.lineCount);
  if (stopPlaced) PlaceStopSideAfter(ends, last, compact, extent, outline);
  return PassStatus::kRead;
}

bool UsableDimensions(const IndicatorDimensions& size) {
  return size.columnCount >= 1 && size.columnCount <= kMaxDataColumns && size.rowCount >= 3 &&
         size.rowCount <= kMatrixRows && size.ecLevel >= 0;
}

}  // namespace

PassStatus RecognitionPassOneSided(PDF417& object, std::int32_t rowStep,
                                   std::int32_t sampleLineCount) {
  if (!PassArgumentsValid(object, rowStep, sampleLineCount)) return PassStatus::kBadArguments;
  Binarize(object.image, object.grey, object.threshold, object.stop);
  return ReadOneSided(object, rowStep, sampleLineCount);
}

PassStatus ReadOneSided(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  const RunReader reader = object.Reader();
  const CandidateCounts counts = CollectCandidates(reader, object.candidateTable, rowStep);
  if (counts.nStart < 2 && counts.nStop < 2) return PassStatus::kNoCandidates;
  for (PixelPoint& point : object.outline.edgePoints) point.x = -1;
  RealPoint intersection{0.0, 0.0};
  PassStatus status = PassStatus::kNoStartSide;
  if (counts.nStart >= 2) {
    FitPatternSide(reader, object.candidateTable, object.outline, kStartKind, counts.nStart,
                   rowStep, intersection);
    if (StartSideFitted(object.outline)) status = ReadFromStartSide(object, sampleLineCount);
    if (status == PassStatus::kRead) return PassStatus::kRead;
  }
  if (counts.nStop < 2) return status;
  // The start side's reading placed a stop side of its own.
  for (std::size_t i = 4; i < 8; ++i) object.outline.edgePoints[i].x = -1;
  FitPatternSide(reader, object.candidateTable, object.outline, kStopKind, counts.nStop, rowStep,
                 intersection);
  if (!StopSideFitted(object.outline)) return status;
  return ReadFromStopSide(object, sampleLineCount);
}

PassStatus ReadFromStartSide(PDF417& object, std::int32_t sampleLineCount) {
  IndicatorReading reading;
  if (!ReadRowIndicators(object.Reader(), object.outline, IndicatorSide::kLeft, reading) ||
      !UsableDimensions(reading.dimensions)) {
    return PassStatus::kNoIndicatorDimensions;
  }
  // The stop pattern's first pixel: after the left indicator, the data and the right indicator.
  const double codeword = reading.codewordLength;
  const double toStop = codeword * (reading.dimensions.columnCount + 2) + 1.0;
  const double across = codeword * kStopPatternCodewords - 1.0;
  auto& p = object.outline.edgePoints;
  p[4] = Offset(p[1], reading.rowDirection, toStop);
  p[6] = Offset(p[3], reading.rowDirection, toStop);
  p[5] = Offset(p[4], reading.rowDirection, across);
  p[7] = Offset(p[6], reading.rowDirection, across);
  return ReadPlacedOutline(object, reading, sampleLineCount, true);
}

PassStatus ReadFromStopSide(PDF417& object, std::int32_t sampleLineCount) {
  IndicatorReading reading;
  if (!ReadRowIndicators(object.Reader(), object.outline, IndicatorSide::kRight, reading) ||
      !UsableDimensions(reading.dimensions)) {
    return PassStatus::kNoIndicatorDimensions;
  }
  // The start pattern's last pixel, the other way along the rows.
  const double codeword = reading.codewordLength;
  const double toStart = codeword * (reading.dimensions.columnCount + 2) + 1.0;
  auto& p = object.outline.edgePoints;
  p[1] = Offset(p[4], reading.rowDirection, toStart);
  p[3] = Offset(p[6], reading.rowDirection, toStart);
  p[0] = Offset(p[1], reading.rowDirection, codeword - 1.0);
  p[2] = Offset(p[3], reading.rowDirection, codeword - 1.0);
  return ReadPlacedOutline(object, reading, sampleLineCount, false);
}

}  // namespace kelvaro
