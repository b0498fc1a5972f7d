// The pair search over a side's candidates and the refinement that pushes each end outward
// while the pattern is still confirmed across the fitted lines.
#include "recognizer/locate/outline.h"

#include <cstddef>

#include "recognizer/locate/segment_sampling.h"
#include "recognizer/locate/start_stop_patterns.h"

namespace kelvaro {

namespace {

constexpr double kSupportDistance = 3.5;
// Pushing an end gives up after this many steps in a row without the pattern.
constexpr std::int32_t kMaxMisses = 10;
constexpr std::int32_t kReachPerRowStep = 20;

struct SidePair {
  PatternCandidate p1;
  PatternCandidate p2;
};

struct EndEstimate {
  PixelPoint first;
  PixelPoint last;
};

Line FirstLine(const PatternCandidate& a, const PatternCandidate& b) {
  return LineThroughPoints(a.firstX, a.firstY, b.firstX, b.firstY);
}

Line LastLine(const PatternCandidate& a, const PatternCandidate& b) {
  return LineThroughPoints(a.lastX, a.lastY, b.lastX, b.lastY);
}

double FirstPointDistance(const PatternCandidate& a, const PatternCandidate& b) {
  return PointDistance(a.firstX, a.firstY, b.firstX, b.firstY);
}

// The first pair in table order whose lines more than half of the side's candidates lie on,
// stretched to the two supporters farthest apart.
bool ChoosePair(const CandidateTable& candidates, std::uint8_t kind, std::int32_t n,
                SidePair& chosen) {
  const auto count = static_cast<std::size_t>(candidates.candidateCount);
  const auto& table = candidates.candidates;
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].kind != kind) continue;
    for (std::size_t j = i + 1; j < count; ++j) {
      if (table[j].kind != kind) continue;
      const Line firstLine = FirstLine(table[i], table[j]);
      const Line lastLine = LastLine(table[i], table[j]);
      std::int32_t support = 2;
      SidePair pair{table[i], table[j]};
      double best = FirstPointDistance(pair.p1, pair.p2);
      for (std::size_t k = 0; k < count; ++k) {
        const PatternCandidate& other = table[k];
        if (k == i || k == j || other.kind != kind) continue;
        if (!(DistanceToLine(firstLine, other.firstX, other.firstY) < kSupportDistance &&
              DistanceToLine(lastLine, other.lastX, other.lastY) < kSupportDistance)) {
          continue;
        }
        ++support;
        const double dA = FirstPointDistance(pair.p1, other);
        const double dB = FirstPointDistance(pair.p2, other);
        if (dB > best && dA < dB) {
          pair.p1 = other;
          best = dB;
        } else if (dA > best && dB < dA) {
          pair.p2 = other;
          best = dA;
        }
      }
      if (support > n / 2) {
        chosen = pair;
        return true;
      }
    }
  }
  return false;
}

bool SideFitted(const Outline& outline, std::size_t base) {
  for (std::size_t i = base; i < base + 4; ++i) {
    if (outline.edgePoints[i].x == -1) return false;
  }
  return true;
}

bool PatternConfirmed(const RunTable& runs, std::uint8_t kind) {
  const bool start = kind == kStartKind;
  const std::int32_t patternRuns = start ? kStartPatternRuns : kStopPatternRuns;
  std::int32_t firstColumn = 0;
  for (std::int32_t k0 = 0; k0 + patternRuns - 1 < runs.runCount; ++k0) {
    std::int32_t lastColumn = 0;
    if (runs.runDark[static_cast<std::size_t>(k0)] == 1) {
      const std::int32_t status =
          start ? MatchStartPattern(runs, k0, firstColumn, kConfirmTolerance, lastColumn)
                : MatchStopPattern(runs, k0, firstColumn, kConfirmTolerance, lastColumn);
      if (status == 0) return true;
    }
    firstColumn += runs.runLengths[static_cast<std::size_t>(k0)];
  }
  return false;
}

// Walks one end outward from `from` along the fitted lines, `direction` (±1) on L1's major axis.
EndEstimate RefineEnd(const RunReader& reader, std::uint8_t kind, std::int32_t rowStep,
                      const Line& l1, const Line& l2, const PatternCandidate& from,
                      double direction, RealPoint& intersection) {
  EndEstimate estimate{{from.firstX, from.firstY}, {from.lastX, from.lastY}};
  const bool xMajor = l1.orientation == 1;
  const double origin = xMajor ? from.firstX : from.firstY;
  const double width = reader.source.width;
  const double height = reader.source.height;
  const std::int64_t reach = static_cast<std::int64_t>(kReachPerRowStep) * rowStep;
  std::int32_t misses = 0;
  for (std::int64_t k = 1; k < reach; ++k) {
    const double t = origin + direction * static_cast<double>(k);
    const double minor = l1.slope * t + l1.intercept;
    const double x = xMajor ? t : minor;
    const double y = xMajor ? minor : t;
    const Line across = PerpendicularAt(l1, t);
    IntersectLines(l2, across, intersection.x, intersection.y);
    const double xe = intersection.x;
    const double ye = intersection.y;
    if (x < 1 || x > width - 2 || xe < 1 || xe > width - 2 || y < 1 || y > height - 2 || ye < 1 ||
        ye > height - 2) {
      break;
    }
    SampleSegmentRuns(reader, x, y, xe, ye, across);
    if (PatternConfirmed(reader.runs, kind)) {
      estimate = {{RoundToNearest(x), RoundToNearest(y)}, {RoundToNearest(xe), RoundToNearest(ye)}};
      misses = 0;
    } else if (++misses >= kMaxMisses) {
      break;
    }
  }
  return estimate;
}

}  // namespace

void FitPatternSide(const RunReader& reader, const CandidateTable& table, Outline& outline,
                    std::uint8_t kind, std::int32_t n, std::int32_t rowStep,
                    RealPoint& intersection) {
  if (kind == kStopKind) outline.compactForm = false;
  SidePair pair;
  if (!ChoosePair(table, kind, n, pair)) return;
  const Line l1 = FirstLine(pair.p1, pair.p2);
  const Line l2 = LastLine(pair.p1, pair.p2);
  const bool p1Lower =
      l1.orientation == 1 ? pair.p1.firstX < pair.p2.firstX : pair.p1.firstY < pair.p2.firstY;
  // End A moves away from P2 and end B away from P1.
  const double awayFromP2 = p1Lower ? -1.0 : 1.0;
  const EndEstimate endA =
      RefineEnd(reader, kind, rowStep, l1, l2, pair.p1, awayFromP2, intersection);
  const EndEstimate endB =
      RefineEnd(reader, kind, rowStep, l1, l2, pair.p2, -awayFromP2, intersection);
  const std::size_t base = kind == kStartKind ? 0 : 4;
  auto& points = outline.edgePoints;
  points[base + 0] = endB.first;
  points[base + 1] = endB.last;
  points[base + 2] = endA.first;
  points[base + 3] = endA.last;
}

EdgeLines BuildEdgeLines(const Outline& outline) {
  const auto& p = outline.edgePoints;
  const auto through = [](const PixelPoint& a, const PixelPoint& b) {
    return LineThroughPoints(a.x, a.y, b.x, b.y);
  };
  return EdgeLines{through(p[1], p[3]), through(p[4], p[6]), through(p[1], p[4]),
                   through(p[3], p[6])};
}

PassStatus LocateOutline(const RunReader& reader, CandidateTable& table, Outline& outline,
                         std::int32_t rowStep, EdgeLines& lines) {
  const CandidateCounts counts = CollectCandidates(reader, table, rowStep);
  if (counts.nStart < 2 || counts.nStop < 2) return PassStatus::kNoCandidates;

  for (PixelPoint& point : outline.edgePoints) point.x = -1;
  // One crossing point for the whole pass: an end that meets a near-parallel crossing keeps the
  // point the previous step, end or side left behind.
  RealPoint intersection{0.0, 0.0};
  FitPatternSide(reader, table, outline, kStartKind, counts.nStart, rowStep, intersection);
  if (!SideFitted(outline, 0)) return PassStatus::kNoStartSide;
  FitPatternSide(reader, table, outline, kStopKind, counts.nStop, rowStep, intersection);
  if (!SideFitted(outline, 4)) return PassStatus::kNoStopSide;
  lines = BuildEdgeLines(outline);
  return PassStatus::kRead;
}

}  // namespace kelvaro
