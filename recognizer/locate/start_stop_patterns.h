// Recognising the start and stop patterns in the run table, and the row scan that records every
// pattern it finds as a candidate for the outline fitting.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// The row scan accepts elements up to about twice off their share; confirming a side already
// located may be looser.
inline constexpr double kScanTolerance = 0.49;
inline constexpr double kConfirmTolerance = 0.3;

inline constexpr std::int32_t kStartPatternRuns = 8;
inline constexpr std::int32_t kStopPatternRuns = 9;

// The patterns' elements in modules, bar first.
inline constexpr std::array<std::int32_t, kStartPatternRuns> kStartModules{8, 1, 1, 1, 1, 1, 1, 3};
inline constexpr std::array<std::int32_t, kStopPatternRuns> kStopModules{7, 1, 1, 3, 1, 1, 1, 2, 1};

inline constexpr std::uint8_t kStartKind = 0;
inline constexpr std::uint8_t kStopKind = 1;

// 0 when the runs from k on (k dark, beginning at firstColumn) form the pattern, every element
// measured against the first bar; then lastColumn is the pattern's last pixel. 1 otherwise,
// also when the table lacks some of the pattern's runs.
std::int32_t MatchStartPattern(PDF417& object, std::int32_t k, std::int32_t firstColumn,
                               double tolerance, std::int32_t& lastColumn);
std::int32_t MatchStopPattern(PDF417& object, std::int32_t k, std::int32_t firstColumn,
                              double tolerance, std::int32_t& lastColumn);

struct CandidateCounts {
  std::int32_t nStart = 0;
  std::int32_t nStop = 0;
};

// Scans rows rowStep/2, rowStep/2 + rowStep, … and records start and stop matches, at most 100.
CandidateCounts CollectCandidates(PDF417& object, std::int32_t rowStep);

}  // namespace kelvaro
