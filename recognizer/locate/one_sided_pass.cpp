// The one-sided attempt: one side fitted as usual, the other placed where its row indicators
// say the rows end, then the reader stages of the two-sided pass on that outline.
#include "recognizer/locate/one_sided_pass.h"

#include <algorithm>
#include <cmath>

#include "recognizer/locate/binarize.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/locate/recognition_pass.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/side_row_indicators.h"

namespace kelvaro {

namespace {

// A found boundary is kept while it lies this share of a codeword from where it should be.
constexpr double kBoundaryTolerance = 0.25;
constexpr double kStopPatternCodewords = 18.0 / 17.0;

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

bool StartSideFitted(const PDF417& object) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (object.edgePoints[i].x == -1) return false;
  }
  return true;
}

bool StopSideFitted(const PDF417& object) {
  for (std::size_t i = 4; i < 8; ++i) {
    if (object.edgePoints[i].x == -1) return false;
  }
  return true;
}

std::int32_t CompleteColumnBoundaries(PDF417& object, const EdgeLines& lines, double codewordLength,
                                      std::int32_t found, std::int32_t wanted) {
  wanted = std::clamp(wanted, 0, kMaxColumnBoundaries);
  found = std::clamp(found, 0, wanted);
  const RealPoint cornerB = Real(object.edgePoints[1]);
  const RealPoint cornerA = Real(object.edgePoints[3]);
  std::int32_t kept = 0;
  for (; kept < found; ++kept) {
    const auto b = static_cast<std::size_t>(kept);
    const RealPoint& beforeB = kept == 0 ? cornerB : object.columnEndsB[b - 1];
    const RealPoint& beforeA = kept == 0 ? cornerA : object.columnEndsA[b - 1];
    const double errorB = std::abs(Distance(beforeB, object.columnEndsB[b]) - codewordLength);
    const double errorA = std::abs(Distance(beforeA, object.columnEndsA[b]) - codewordLength);
    if (errorB > kBoundaryTolerance * codewordLength ||
        errorA > kBoundaryTolerance * codewordLength) {
      break;
    }
  }
  const RealPoint towardB{object.edgePoints[4].x - cornerB.x, object.edgePoints[4].y - cornerB.y};
  const RealPoint towardA{object.edgePoints[6].x - cornerA.x, object.edgePoints[6].y - cornerA.y};
  CompleteEnd(object.columnEndsB, cornerB, lines.edgeLineB, towardB, codewordLength, kept, wanted);
  CompleteEnd(object.columnEndsA, cornerA, lines.edgeLineA, towardA, codewordLength, kept, wanted);
  return kept;
}

void CloseColumnAt(PDF417& object, const RealPoint& endB, const RealPoint& endA,
                   const RealPoint& rowDirection) {
  const double bx = endB.x + rowDirection.x, by = endB.y + rowDirection.y;
  const double ax = endA.x + rowDirection.x, ay = endA.y + rowDirection.y;
  const double steps = std::ceil(std::max(std::abs(ax - bx), std::abs(ay - by)));
  if (!(steps >= 0.0 && steps < 1e6)) return;
  ImageBuffer& image = object.image;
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

// A stop side placed for a whole symbol lies a right indicator and a stop pattern beyond the last
// data column, outside a compact symbol and often outside the picture. What was read ends with
// that column; the compact form's one-module bar closes it, and there the stop side goes.
void EndAtLastColumn(PDF417& object, const IndicatorReading& reading, std::int32_t columnCount) {
  const auto last = static_cast<std::size_t>(columnCount);
  const double module = reading.codewordLength / 17.0;
  auto& p = object.edgePoints;
  const PixelPoint endB{RoundToNearest(object.columnEndsB[last].x),
                        RoundToNearest(object.columnEndsB[last].y)};
  const PixelPoint endA{RoundToNearest(object.columnEndsA[last].x),
                        RoundToNearest(object.columnEndsA[last].y)};
  p[4] = Offset(endB, reading.rowDirection, 1.0);
  p[6] = Offset(endA, reading.rowDirection, 1.0);
  p[5] = Offset(endB, reading.rowDirection, module);
  p[7] = Offset(endA, reading.rowDirection, module);
  object.stopSidePlaced = true;
}

// The reader stages on an outline whose other side was placed from `reading`'s indicators.
std::int32_t ReadPlacedOutline(PDF417& object, const IndicatorReading& reading,
                               std::int32_t sampleLineCount, bool stopPlaced) {
  const IndicatorDimensions& size = reading.dimensions;
  const EdgeLines lines = BuildEdgeLines(object);
  std::int32_t found = 0;
  if (const std::int32_t status = FindColumnBoundaries(object, lines, sampleLineCount, found);
      status != 0) {
    return status;
  }
  // A boundary after the left indicator and after each data column; the last closes at the
  // stop side, as the right indicator does in a whole symbol.
  const std::int32_t boundaries = size.columnCount + 1;
  const std::int32_t kept =
      CompleteColumnBoundaries(object, lines, reading.codewordLength, found, boundaries);
  // The grid stops at the last codeword followed by more of the symbol. If the symbol is cut
  // there, that codeword's last space runs into the blank and the scan could not cut it; every
  // codeword begins with a bar, so one drawn where the next would begin closes it and covers no
  // module of an intact symbol.
  if (stopPlaced && kept < boundaries) {
    const auto b = static_cast<std::size_t>(kept);
    CloseColumnAt(object, object.columnEndsB[b], object.columnEndsA[b], reading.rowDirection);
  }

  RowScan scan;
  if (const std::int32_t status = ScanCodewordRows(object, lines, boundaries, scan); status != 0) {
    return status;
  }
  // The scan counts the rows by their clusters; the extent placed from the indicators is this
  // symbol's only if they say the same.
  const std::int32_t rows = scan.rowCounter > 0 ? scan.rowCounter + 1 : 0;
  if (rows != size.rowCount) return kIndicatorsDisagree;
  object.rowCount = rows;
  object.columnCount = size.columnCount;
  object.ecLevel = size.ecLevel;
  FillMissingCodewords(object, scan.lineCount);
  if (stopPlaced) EndAtLastColumn(object, reading, size.columnCount);
  return 0;
}

bool UsableDimensions(const IndicatorDimensions& size) {
  return size.columnCount >= 1 && size.columnCount <= kMaxDataColumns && size.rowCount >= 3 &&
         size.rowCount <= kMatrixRows && size.ecLevel >= 0;
}

}  // namespace

std::int32_t RecognitionPassOneSided(PDF417& object, std::int32_t rowStep,
                                     std::int32_t sampleLineCount) {
  if (!PassArgumentsValid(object, rowStep, sampleLineCount)) return 1;
  Binarize(object);
  return ReadOneSided(object, rowStep, sampleLineCount);
}

std::int32_t ReadOneSided(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  const CandidateCounts counts = CollectCandidates(object, rowStep);
  if (counts.nStart < 2 && counts.nStop < 2) return 2;
  for (PixelPoint& point : object.edgePoints) point.x = -1;
  RealPoint intersection{0.0, 0.0};
  std::int32_t status = 3;
  if (counts.nStart >= 2) {
    FitPatternSide(object, kStartKind, counts.nStart, rowStep, intersection);
    if (StartSideFitted(object)) status = ReadFromStartSide(object, sampleLineCount);
    if (status == 0) return 0;
  }
  if (counts.nStop < 2) return status;
  // The start side's reading placed a stop side of its own.
  for (std::size_t i = 4; i < 8; ++i) object.edgePoints[i].x = -1;
  FitPatternSide(object, kStopKind, counts.nStop, rowStep, intersection);
  if (!StopSideFitted(object)) return status;
  return ReadFromStopSide(object, sampleLineCount);
}

std::int32_t ReadFromStartSide(PDF417& object, std::int32_t sampleLineCount) {
  IndicatorReading reading;
  if (!ReadRowIndicators(object, IndicatorSide::kLeft, reading) ||
      !UsableDimensions(reading.dimensions)) {
    return kNoIndicatorDimensions;
  }
  // The stop pattern's first pixel: after the left indicator, the data and the right indicator.
  const double codeword = reading.codewordLength;
  const double toStop = codeword * (reading.dimensions.columnCount + 2) + 1.0;
  const double across = codeword * kStopPatternCodewords - 1.0;
  auto& p = object.edgePoints;
  p[4] = Offset(p[1], reading.rowDirection, toStop);
  p[6] = Offset(p[3], reading.rowDirection, toStop);
  p[5] = Offset(p[4], reading.rowDirection, across);
  p[7] = Offset(p[6], reading.rowDirection, across);
  return ReadPlacedOutline(object, reading, sampleLineCount, true);
}

std::int32_t ReadFromStopSide(PDF417& object, std::int32_t sampleLineCount) {
  IndicatorReading reading;
  if (!ReadRowIndicators(object, IndicatorSide::kRight, reading) ||
      !UsableDimensions(reading.dimensions)) {
    return kNoIndicatorDimensions;
  }
  // The start pattern's last pixel, the other way along the rows.
  const double codeword = reading.codewordLength;
  const double toStart = codeword * (reading.dimensions.columnCount + 2) + 1.0;
  auto& p = object.edgePoints;
  p[1] = Offset(p[4], reading.rowDirection, toStart);
  p[3] = Offset(p[6], reading.rowDirection, toStart);
  p[0] = Offset(p[1], reading.rowDirection, codeword - 1.0);
  p[2] = Offset(p[3], reading.rowDirection, codeword - 1.0);
  return ReadPlacedOutline(object, reading, sampleLineCount, false);
}

}  // namespace kelvaro
