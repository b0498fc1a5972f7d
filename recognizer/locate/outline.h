// Fitting the symbol's start and stop sides to straight lines and pushing their ends outward
// while the pattern can still be seen: the eight corners and the four edge lines.
#pragma once

#include <cstdint>

#include "recognizer/locate/geometry.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// The symbol's data region as the reader stages receive it.
struct EdgeLines {
  Line startEdgeLine;  // through edgePoints[1] and [3]: last pixels of the start patterns
  Line stopEdgeLine;   // through edgePoints[4] and [6]: first pixels of the stop patterns
  Line edgeLineB;      // through edgePoints[1] and [4]
  Line edgeLineA;      // through edgePoints[3] and [6]
};

}  // namespace kelvaro
