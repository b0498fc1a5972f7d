// The column grid: sample lines across the symbol, the end of one codeword on each, and a line
// fitted through the ends that agree; each boundary found starts the search for the next.
#include "recognizer/read/column_grid.h"

#include <algorithm>
#include <array>

#include "recognizer/image/float_conversion.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/locate/segment_sampling.h"

namespace kelvaro {

namespace {

constexpr double kSupportDistance = 0.6;

struct SampleLine {
  RealPoint left;   // P, on the start edge
  RealPoint right;  // Q, on the stop edge
  Line line;
  RunTable runs;

  std::span<const std::int32_t> Lengths() const {
    return {runs.runLengths.data(), static_cast<std::size_t>(runs.runCount)};
  }
  std::span<const std::uint8_t> Dark() const {
    return {runs.runDark.data(), static_cast<std::size_t>(runs.runCount)};
  }
};

double Major(const Line& line, const RealPoint& point) {
  return line.orientation == 1 ? point.x : point.y;
}

// The point (i + 0.5)/n of the way between the corners a and b along `edge`'s major axis.
RealPoint PointOnEdge(const Line& edge, const PixelPoint& a, const PixelPoint& b, std::int32_t i,
                      std::int32_t n) {
  const bool xMajor = edge.orientation == 1;
  const double first = xMajor ? a.x : a.y;
  const double second = xMajor ? b.x : b.y;
  const double low = first < second ? first : second;
  const double high = first < second ? second : first;
  const double major = low + (i + 0.5) * (high - low) / n;
  const double minor = edge.slope * major + edge.intercept;
  return xMajor ? RealPoint{major, minor} : RealPoint{minor, major};
}

// The point `offset` steps from the left point toward the right one along the line's major axis.
RealPoint StepAlong(const SampleLine& s, std::int32_t offset) {
  const double step = Major(s.line, s.right) >= Major(s.line, s.left) ? 1.0 : -1.0;
  const double major = Major(s.line, s.left) + step * offset;
  const double minor = s.line.slope * major + s.line.intercept;
  return s.line.orientation == 1 ? RealPoint{major, minor} : RealPoint{minor, major};
}

}  // namespace

std::int32_t CodewordEndOffset(std::span<const std::int32_t> runLengths,
                               std::span<const std::uint8_t> runDark, std::int32_t r,
                               std::int32_t u) {
  const auto count = static_cast<std::int32_t>(runLengths.size());
  if (r < 0 || r >= count) return -1;
  // A light first run is the tail of the space before the codeword: take it with the codeword.
  const bool dark = runDark[static_cast<std::size_t>(r)] != 0;
  const std::int32_t needed = dark ? 12 : 13;
  const std::int32_t taken = dark ? 8 : 9;
  if (count < r + needed) return -1;
  std::int64_t w = 0;
  for (std::int32_t i = r; i < r + taken; ++i) w += runLengths[static_cast<std::size_t>(i)];
  // The one-step lead of sample 0 makes this the codeword's last pixel, not the next one.
  return static_cast<std::int32_t>(u + w - 2);
}

bool FitColumnBoundary(std::span<const RealPoint> points, Line& boundary) {
  const auto n = static_cast<std::int32_t>(points.size());
  std::int32_t best = -1;
  const RealPoint* bestFirst = nullptr;
  const RealPoint* bestSecond = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    const RealPoint& a = points[static_cast<std::size_t>(i)];
    if (a.x < 0) continue;
    for (std::int32_t k = i + 1; k < n; ++k) {
      const RealPoint& b = points[static_cast<std::size_t>(k)];
      // Two equal points make no line; such a pair could never gain a score either.
      if (b.x < 0 || (a.x == b.x && a.y == b.y)) continue;
      const Line pairLine = LineThroughPoints(a.x, a.y, b.x, b.y);
      std::int32_t support = 2;
      std::int32_t score = 0;
      for (std::int32_t l = 0; l < n; ++l) {
        const RealPoint& c = points[static_cast<std::size_t>(l)];
        if (l == i || l == k || c.x < 0) continue;
        if (DistanceToLine(pairLine, TruncateToInt32(c.x), TruncateToInt32(c.y)) <
            kSupportDistance) {
          ++support;
          ++score;
        }
      }
      if (support <= n / 3) score = -1;
      if ((best < 0 && score > 0) || (best > 0 && score > best)) {
        best = score;
        bestFirst = &a;
        bestSecond = &b;
      }
    }
  }
  if (bestFirst == nullptr) return false;
  boundary = LineThroughPoints(bestFirst->x, bestFirst->y, bestSecond->x, bestSecond->y);
  return true;
}

PassStatus FindColumnBoundaries(const RunReader& reader, const Outline& outline,
                                const EdgeLines& lines, std::int32_t sampleLineCount,
                                ColumnEnds& columnEnds, std::int32_t& boundaryCount) {
  boundaryCount = 0;
  if (sampleLineCount < 1 || sampleLineCount > kMaxSampleLineCount) return PassStatus::kNoColumns;
  const std::int32_t n = sampleLineCount;
  const PixelPoint& lb = outline.edgePoints[1];
  const PixelPoint& la = outline.edgePoints[3];
  const PixelPoint& rb = outline.edgePoints[4];
  const PixelPoint& ra = outline.edgePoints[6];

  // The profiles are taken once and walked again by every later iteration.
  std::array<SampleLine, kMaxSampleLineCount> samples;
  for (std::int32_t i = 0; i < n; ++i) {
    SampleLine& s = samples[static_cast<std::size_t>(i)];
    s.left = PointOnEdge(lines.startEdgeLine, lb, la, i, n);
    s.right = PointOnEdge(lines.stopEdgeLine, rb, ra, i, n);
    s.line = LineThroughPoints(s.left.x, s.left.y, s.right.x, s.right.y);
    SampleSegmentRuns(reader, s.left.x, s.left.y, s.right.x, s.right.y, s.line);
    // Only the runs the line holds are read: the rest of the table is not copied.
    const RunTable& sampled = reader.runs;
    const auto count = static_cast<std::size_t>(std::clamp(sampled.runCount, 0, kMaxRuns));
    std::copy_n(sampled.runLengths.begin(), count, s.runs.runLengths.begin());
    std::copy_n(sampled.runDark.begin(), count, s.runs.runDark.begin());
    s.runs.runCount = sampled.runCount;
  }

  std::array<RealPoint, kMaxSampleLineCount> ends;
  // A nearly parallel intersection keeps the pass's previous point; before the first, the origin.
  RealPoint crossing{0.0, 0.0};
  Line previous{};
  for (std::int32_t iteration = 0;; ++iteration) {
    for (std::int32_t i = 0; i < n; ++i) {
      const SampleLine& s = samples[static_cast<std::size_t>(i)];
      std::int32_t r = 0;
      std::int32_t u = 0;
      if (iteration > 0) {
        IntersectLines(s.line, previous, crossing.x, crossing.y);
        const std::int32_t d =
            RoundToNearest(AbsoluteValue(Major(s.line, crossing) - Major(s.line, s.left)));
        const RunTable& runs = s.runs;
        if (runs.runCount == 0) return PassStatus::kNoColumns;
        // Find the run holding sample d + 1, the pixel at the previous boundary.
        std::int64_t end = 0;
        for (r = 0; r < runs.runCount; ++r) {
          end += runs.runLengths[static_cast<std::size_t>(r)];
          if (end > static_cast<std::int64_t>(d) + 1) break;
          u = static_cast<std::int32_t>(end);
        }
        if (r == runs.runCount) r = runs.runCount - 1;
      }
      const std::int32_t offset = CodewordEndOffset(s.Lengths(), s.Dark(), r, u);
      ends[static_cast<std::size_t>(i)] = offset < 0 ? RealPoint{-1.0, -1.0} : StepAlong(s, offset);
    }

    Line boundary{};
    if (!FitColumnBoundary(std::span<const RealPoint>(ends.data(), static_cast<std::size_t>(n)),
                           boundary)) {
      return PassStatus::kRead;
    }
    if (boundaryCount == kMaxColumnBoundaries) return PassStatus::kNoColumns;
    const auto b = static_cast<std::size_t>(boundaryCount);
    IntersectLines(boundary, lines.edgeLineB, crossing.x, crossing.y);
    columnEnds.columnEndsB[b] = crossing;
    IntersectLines(boundary, lines.edgeLineA, crossing.x, crossing.y);
    columnEnds.columnEndsA[b] = crossing;
    ++boundaryCount;
    previous = boundary;
  }
}

}  // namespace kelvaro
