// Fitting the symbol's start and stop sides to straight lines and pushing their ends outward
// while the pattern can still be seen: the eight corners and the four edge lines.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/image/points.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/locate/runs.h"
#include "recognizer/locate/start_stop_patterns.h"

namespace kelvaro {

// The located symbol: the corners of its start and stop pattern sides, first and last pixel of
// each at end B and end A (0..3 the start pattern, 4..7 the stop pattern; x -1 not located).
struct Outline {
  std::array<PixelPoint, 8> edgePoints{};
  // Read from the start side alone, the symbol ending after its last data column in a one-module
  // bar: Compact PDF417, without a right indicator and stop pattern. Cleared when a stop side is
  // fitted.
  bool compactForm = false;
};

// The symbol's data region as the reader stages receive it.
struct EdgeLines {
  Line startEdgeLine;  // through edgePoints[1] and [3]: last pixels of the start patterns
  Line stopEdgeLine;   // through edgePoints[4] and [6]: first pixels of the stop patterns
  Line edgeLineB;      // through edgePoints[1] and [4]
  Line edgeLineA;      // through edgePoints[3] and [6]
};

// Fits the side of one pattern kind (0 start, 1 stop; n candidates of it in `table`) and writes
// its four edgePoints, or leaves them untouched when no pair of candidates gets enough support.
// `intersection` is the refinement's last crossing point; it carries over from end to end and
// side to side within a pass, and the pass starts it at (0, 0).
void FitPatternSide(const RunReader& reader, const CandidateTable& table, Outline& outline,
                    std::uint8_t kind, std::int32_t n, std::int32_t rowStep,
                    RealPoint& intersection);

// The four lines of a located outline, from the inner corners in edgePoints.
EdgeLines BuildEdgeLines(const Outline& outline);

// The locator half of a pass on arguments already checked, on the binarized picture: collects
// the candidates, fits both sides and fills `lines`. kRead when located, else kNoCandidates,
// kNoStartSide or kNoStopSide.
PassStatus LocateOutline(const RunReader& reader, CandidateTable& table, Outline& outline,
                         std::int32_t rowStep, EdgeLines& lines);

}  // namespace kelvaro
