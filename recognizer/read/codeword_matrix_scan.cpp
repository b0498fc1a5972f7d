// The codeword matrix scan: scan lines one pixel apart from end B to end A, each cut at the
// column boundaries and classified; the lines' majority clusters drive the row counter.
#include "recognizer/read/codeword_matrix_scan.h"

#include <algorithm>
#include <cstdlib>

#include "recognizer/locate/geometry.h"
#include "recognizer/locate/segment_sampling.h"
#include "recognizer/read/classify_codeword.h"

namespace kelvaro {

namespace {

double Major(const Line& line, double x, double y) {
  return line.orientation == 1 ? x : y;
}

std::int32_t MajorOf(const Line& line, const PixelPoint& p) {
  return line.orientation == 1 ? p.x : p.y;
}

// The commit of one line into the row the counter gives after its cluster change.
void CommitScanLine(CodewordMatrix& matrix, RowCommit& commit, std::int32_t nextMajority) {
  const ScanLineCodewords& line = commit.previous;
  if (!line.fitToCommit) return;
  std::int32_t& row = commit.rowCounter;
  // The next line's cluster tells a row crossed by one line from a change of one row.
  if (row % 3 != line.majority) row += (row + 1) % 3 == nextMajority ? 1 : 2;
  if (row >= kMatrixRows) return;
  for (std::int32_t e = 0; e < line.columnCount; ++e) {
    const auto slot = static_cast<std::size_t>(e);
    std::int32_t& cell = matrix.Cell(row, e);
    if (cell < 0 && line.values[slot] >= 0 && line.clusters[slot] == line.majority + 1) {
      cell = line.values[slot];
    }
  }
}

// Whether the scan may end now for a caller that rejects a row counter above `scan.rowLimit`. The
// counter only grows, and a scan of fewer lines than the samples block holds fails no later
// line, so the full scan would end above the limit with status 0 too.
bool RowLimitPassed(const RowScan& scan, std::int32_t rowCounter, std::int32_t leftFrom,
                    std::int32_t leftTo) {
  if (scan.rowLimit < 0 || rowCounter <= scan.rowLimit) return false;
  const std::int64_t lastLine = std::abs(static_cast<std::int64_t>(leftTo) - leftFrom);
  return lastLine < kSampleLines;
}

}  // namespace

PassStatus CutScanLine(const RunTable& table, SampleBlock& samples,
                       std::span<const std::int32_t> columnEnds, std::int32_t lineIndex,
                       std::int32_t rowCounter, ScanLineCodewords& line) {
  line.values.fill(-1);
  line.clusters.fill(0);
  line.columnCount = static_cast<std::int32_t>(std::min(columnEnds.size(), line.values.size()));
  const std::int32_t runCount = table.runCount;
  if (runCount <= 0 || runCount > kMaxRuns) return PassStatus::kRead;
  std::int32_t j = 0;
  std::int64_t p = 0;
  for (std::int32_t e = 0; e < line.columnCount; ++e) {
    const std::int32_t d = columnEnds[static_cast<std::size_t>(e)];
    const std::int32_t s = j;
    while (j < runCount && p + table.runLengths[static_cast<std::size_t>(j)] <= d) {
      p += table.runLengths[static_cast<std::size_t>(j)];
      ++j;
    }
    if (j == runCount) j = runCount - 1;  // p is then the sum of all widths
    const bool dark = table.runDark[static_cast<std::size_t>(s)] != 0;
    const std::int32_t runs = j - s;
    if (!(dark ? runs == 7 || runs == 8 : runs == 8 || runs == 9)) continue;

    // A light first run is the end of the previous codeword's last space.
    const std::int32_t first = dark ? s : s + 1;
    if (lineIndex < 0 || lineIndex >= kSampleLines) return PassStatus::kSamplesFull;
    std::array<std::int32_t, kCodewordElements> widths{};
    const auto entry =
        static_cast<std::size_t>(lineIndex * kSampleBytesPerLine + e * kSampleBytesPerCodeword);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      widths[i] = table.runLengths[static_cast<std::size_t>(first) + i];
      samples.Samples()[entry + i] = static_cast<std::uint8_t>(widths[i] & 0xFF);
    }
    line.values[static_cast<std::size_t>(e)] = -2;
    // The widths normalise alike in every cluster: once, then looked up in each.
    CodewordPattern modules{};
    const bool normalised = NormalizeCodewordWidths(widths, modules);
    for (std::int32_t t = 0; t < kClusterCount; ++t) {
      const std::int32_t clusterNumber = (rowCounter % 3 + t) % 3 + 1;
      const std::int32_t value = normalised ? ClassifyModules(clusterNumber, modules) : -1;
      if (value >= 0) {
        line.values[static_cast<std::size_t>(e)] = value;
        line.clusters[static_cast<std::size_t>(e)] = clusterNumber;
        break;
      }
    }
  }
  return PassStatus::kRead;
}

void TallyScanLine(ScanLineCodewords& line) {
  std::array<std::int32_t, kClusterCount + 1> count{};
  for (std::int32_t e = 0; e < line.columnCount; ++e) {
    const auto slot = static_cast<std::size_t>(e);
    if (line.values[slot] >= 0 && line.clusters[slot] >= 1 && line.clusters[slot] <= 3) {
      ++count[static_cast<std::size_t>(line.clusters[slot])];
    }
  }
  line.majority = 0;
  if (count[2] > count[1]) line.majority = 1;
  if (count[3] > count[1] && count[3] > count[2]) line.majority = 2;
  const std::int32_t top = count[static_cast<std::size_t>(line.majority + 1)];
  line.fitToCommit = top >= 2;
  for (std::int32_t c = 1; c <= kClusterCount; ++c) {
    if (c != line.majority + 1 && top <= count[static_cast<std::size_t>(c)]) {
      line.fitToCommit = false;
    }
  }
}

void AcceptScanLine(CodewordMatrix& matrix, RowCommit& commit, const ScanLineCodewords& line) {
  if (commit.havePrevious) CommitScanLine(matrix, commit, line.majority);
  commit.previous = line;
  commit.havePrevious = true;
}

void FinishScanLines(CodewordMatrix& matrix, RowCommit& commit) {
  if (commit.havePrevious) CommitScanLine(matrix, commit, commit.previous.majority);
  commit.havePrevious = false;
}

PassStatus ScanCodewordRows(const RunReader& reader, const Outline& outline, const ColumnEnds& ends,
                            const EdgeLines& lines, std::int32_t boundaryCount,
                            SampleBlock& samples, CodewordMatrix& matrix, RowScan& scan) {
  matrix.cells.fill(-1);
  if (boundaryCount < 0 || boundaryCount >= kMatrixSlots) return PassStatus::kNoRowGeometry;
  const Line& start = lines.startEdgeLine;
  const Line& stop = lines.stopEdgeLine;
  const PixelPoint& lb = outline.edgePoints[1];
  const PixelPoint& la = outline.edgePoints[3];
  const PixelPoint& rb = outline.edgePoints[4];
  const PixelPoint& ra = outline.edgePoints[6];

  const std::int32_t leftFrom = MajorOf(start, lb);
  const std::int32_t leftTo = MajorOf(start, la);
  if (leftFrom == leftTo) return PassStatus::kNoRowGeometry;
  // Stepping the right point along the start edge's major axis needs the stop edge solved for
  // its other coordinate; a stop edge of the other orientation with slope 0 has no solution.
  if (stop.orientation != start.orientation && stop.slope == 0.0) return PassStatus::kNoRowGeometry;
  const std::int32_t h = leftFrom > leftTo ? -1 : 1;
  const double q = AbsoluteValue((static_cast<double>(MajorOf(start, ra)) - MajorOf(start, rb)) /
                                 (static_cast<double>(leftTo) - leftFrom));

  std::array<Line, kMatrixSlots> closing{};
  for (std::int32_t e = 0; e < boundaryCount; ++e) {
    const RealPoint& b = ends.columnEndsB[static_cast<std::size_t>(e)];
    const RealPoint& a = ends.columnEndsA[static_cast<std::size_t>(e)];
    closing[static_cast<std::size_t>(e)] = LineThroughPoints(b.x, b.y, a.x, a.y);
  }
  closing[static_cast<std::size_t>(boundaryCount)] = stop;
  const auto columns = static_cast<std::size_t>(boundaryCount + 1);

  double xL = lb.x, yL = lb.y, xR = rb.x, yR = rb.y;
  // A nearly parallel intersection keeps the pass's previous point; before the first, the origin.
  double crossX = 0.0, crossY = 0.0;
  RowCommit commit;
  ScanLineCodewords line;
  std::array<std::int32_t, kMatrixSlots> columnEnds{};
  std::int32_t l = 0;
  for (;;) {
    const Line scanLine = LineThroughPoints(xL, yL, xR, yR);
    SampleSegmentRuns(reader, xL, yL, xR, yR, scanLine);
    for (std::size_t e = 0; e < columns; ++e) {
      IntersectLines(scanLine, closing[e], crossX, crossY);
      columnEnds[e] =
          RoundToNearest(AbsoluteValue(Major(scanLine, crossX, crossY) - Major(scanLine, xL, yL)));
    }
    const PassStatus status =
        CutScanLine(reader.runs, samples, std::span<const std::int32_t>(columnEnds.data(), columns),
                    l, commit.rowCounter, line);
    if (status != PassStatus::kRead) return status;
    TallyScanLine(line);
    AcceptScanLine(matrix, commit, line);
    if (RowLimitPassed(scan, commit.rowCounter, leftFrom, leftTo)) {
      scan.rowCounter = commit.rowCounter;
      scan.lineCount = l + 1;
      scan.columnsPerLine = boundaryCount + 1;
      return PassStatus::kRead;
    }

    if (start.orientation == 1) {
      xL += h;
      xR += h * q;
      yL = start.slope * xL + start.intercept;
      yR = stop.orientation == 1 ? stop.slope * xR + stop.intercept
                                 : (xR - stop.intercept) / stop.slope;
    } else {
      yL += h;
      yR += h * q;
      xL = start.slope * yL + start.intercept;
      xR = stop.orientation == 2 ? stop.slope * yR + stop.intercept
                                 : (yR - stop.intercept) / stop.slope;
    }
    const std::int32_t reached = RoundToNearest(start.orientation == 1 ? xL : yL);
    const bool done = h > 0 ? reached > leftTo : reached < leftTo;

    if (l < kSampleLines) {
      samples.lineRows[static_cast<std::size_t>(l)] =
          static_cast<std::uint8_t>(commit.rowCounter & 0xFF);
    }
    ++l;
    if (done) break;
  }
  FinishScanLines(matrix, commit);
  scan.rowCounter = commit.rowCounter;
  scan.lineCount = l;
  scan.columnsPerLine = boundaryCount + 1;
  return PassStatus::kRead;
}

}  // namespace kelvaro
