// Fitting the symbol's start and stop sides to straight lines and pushing their ends outward
// while the pattern can still be seen: the eight corners and the four edge lines.
#pragma once

#include <cstdint>

#include "recognizer/locate/geometry.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// The symbol's data region as the reader stages receive it.
struct EdgeLines {
  Line startEdgeLine;  // through edgePoints[1] and [3]: last pixels of the start patterns
  Line stopEdgeLine;   // through edgePoints[4] and [6]: first pixels of the stop patterns
  Line edgeLineB;      // through edgePoints[1] and [4]
  Line edgeLineA;      // through edgePoints[3] and [6]
};

// Fits the side of one pattern kind (0 start, 1 stop; n candidates of it) and writes its four
// edgePoints, or leaves them untouched when no pair of candidates gets enough support.
// `intersection` is the refinement's last crossing point; it carries over from end to end and
// side to side within a pass, and the pass starts it at (0, 0).
void FitPatternSide(PDF417& object, std::uint8_t kind, std::int32_t n, std::int32_t rowStep,
                    RealPoint& intersection);

// The four lines of a located outline, from the inner corners in edgePoints.
EdgeLines BuildEdgeLines(const PDF417& object);

// The locator half of a pass on arguments already checked: binarizes `image`, collects the
// candidates, fits both sides and fills `lines`. kRead when located, else kNoCandidates,
// kNoStartSide or kNoStopSide.
PassStatus LocateOutline(PDF417& object, std::int32_t rowStep, EdgeLines& lines);

}  // namespace kelvaro
