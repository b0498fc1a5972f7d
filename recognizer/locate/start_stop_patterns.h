// Recognising the start and stop patterns in the run table, and the row scan that records every
// pattern it finds as a candidate for the outline fitting.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/locate/runs.h"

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

inline constexpr std::int32_t kMaxCandidates = 100;
// A larger table for searches that group the candidates by symbol before fitting.
inline constexpr std::int32_t kMaxGroupedCandidates = 400;

struct PatternCandidate {
  std::uint8_t kind = 0;  // kStartKind or kStopKind
  std::int32_t firstX = 0;
  std::int32_t firstY = 0;
  std::int32_t lastX = 0;
  std::int32_t lastY = 0;
};

// The patterns the row scan found, in the order found.
struct CandidateTable {
  std::array<PatternCandidate, kMaxGroupedCandidates> candidates{};
  std::int32_t candidateCount = 0;
  // The row scan records at most this many candidates (at most the size of `candidates`).
  std::int32_t candidateLimit = kMaxCandidates;
};

// 0 when the runs from k on (k dark, beginning at firstColumn) form the pattern, every element
// measured against the first bar; then lastColumn is the pattern's last pixel. 1 otherwise,
// also when the table lacks some of the pattern's runs.
std::int32_t MatchStartPattern(const RunTable& runs, std::int32_t k, std::int32_t firstColumn,
                               double tolerance, std::int32_t& lastColumn);
std::int32_t MatchStopPattern(const RunTable& runs, std::int32_t k, std::int32_t firstColumn,
                              double tolerance, std::int32_t& lastColumn);

struct CandidateCounts {
  std::int32_t nStart = 0;
  std::int32_t nStop = 0;
};

// Scans rows rowStep/2, rowStep/2 + rowStep, … of the picture into `table`: every start and stop
// match up to its limit.
CandidateCounts CollectCandidates(const RunReader& reader, CandidateTable& table,
                                  std::int32_t rowStep);

}  // namespace kelvaro
