// The row indicators read along one located side, and what their votes tell of the symbol when
// its other side cannot be seen: data columns, rows, level and codeword length.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/image/points.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/runs.h"
#include "recognizer/read/codeword_patterns.h"

namespace kelvaro {

// How many scan lines read each value in each cluster (cluster index 0..2) of the left
// indicator column; a right column's tally is kept in the left one's terms (see below).
struct IndicatorTally {
  std::array<std::array<std::int32_t, kCodewordValueCount>, kClusterCount> lines{};
};

// The dimensions the indicators agree on; 0 (level -1) where they do not.
struct IndicatorDimensions {
  std::int32_t columnCount = 0;
  std::int32_t rowCount = 0;
  std::int32_t ecLevel = -1;
};

// A value counts for a row only when two or more scan lines read it, and each dimension needs
// more rows for it than against it. The column count needs two rows unless the symbol has a
// single row of its cluster (at most five rows).
IndicatorDimensions VoteIndicatorDimensions(const IndicatorTally& tally);

enum class IndicatorSide { kLeft, kRight };

struct IndicatorReading {
  IndicatorDimensions dimensions;
  double codewordLength = 0.0;  // pixels that 17 modules take along the rows
  RealPoint rowDirection;       // unit vector from the side's inner edge into the symbol
};

// Reads the indicator next to the side's pattern on one line per pixel of that side: after the
// start pattern fitted in edgePoints[0..3], or before the stop pattern fitted in
// edgePoints[4..7] (the picture binarized). false when the side gives no direction or no
// codeword was read on it; the dimensions are then left to the vote's zeros.
bool ReadRowIndicators(const RunReader& reader, const Outline& outline, IndicatorSide side,
                       IndicatorReading& reading);

// A right indicator carries in row r what the left one carries in row r + 1 (same row group):
// (rows − 1) div 3 in cluster 3, level and (rows − 1) mod 3 in cluster 6, columns in cluster 0.
IndicatorTally AsLeftTally(const IndicatorTally& right);

}  // namespace kelvaro
