// Pattern matching against the first bar's module width, and the candidate row scan.
#include "recognizer/locate/start_stop_patterns.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "recognizer/locate/runs.h"

namespace kelvaro {

namespace {

std::int32_t MatchPattern(PDF417& object, std::int32_t k, std::int32_t firstColumn,
                          double tolerance, std::span<const std::int32_t> modules,
                          std::int32_t& lastColumn) {
  const auto count = static_cast<std::int32_t>(modules.size());
  if (k < 0 || k > object.runCount - count) return 1;
  const auto first = static_cast<std::size_t>(k);
  object.unitWidth = static_cast<double>(object.runLengths[first]) / modules[0];
  std::int64_t pixels = object.runLengths[first];
  for (std::size_t i = 1; i < modules.size(); ++i) {
    const std::int32_t length = object.runLengths[first + i];
    object.elementWidth = static_cast<double>(length) / modules[i];
    if (object.elementWidth > object.unitWidth &&
        object.unitWidth / object.elementWidth < tolerance) {
      return 1;
    }
    if (object.elementWidth < object.unitWidth &&
        object.elementWidth / object.unitWidth < tolerance) {
      return 1;
    }
    pixels += length;
  }
  lastColumn = static_cast<std::int32_t>(firstColumn + pixels - 1);
  return 0;
}

using Matcher = std::int32_t (*)(PDF417&, std::int32_t, std::int32_t, double, std::int32_t&);

// Records the row's matches of one pattern, left to right; returns how many.
std::int32_t SearchRow(PDF417& object, std::int32_t y, Matcher match, std::int32_t patternRuns,
                       std::uint8_t kind) {
  const std::int32_t limit = std::clamp(object.candidateLimit, 0, kMaxGroupedCandidates);
  std::int32_t found = 0;
  std::int32_t firstColumn = 0;
  for (std::int32_t k = 0; k < object.runCount - (patternRuns - 1); ++k) {
    std::int32_t lastColumn = 0;
    if (object.runDark[static_cast<std::size_t>(k)] == 1 &&
        match(object, k, firstColumn, kScanTolerance, lastColumn) == 0) {
      if (object.candidateCount >= limit) return found;
      object.candidates[static_cast<std::size_t>(object.candidateCount++)] =
          PatternCandidate{kind, firstColumn, y, lastColumn, y};
      ++found;
    }
    firstColumn += object.runLengths[static_cast<std::size_t>(k)];
  }
  return found;
}

}  // namespace

std::int32_t MatchStartPattern(PDF417& object, std::int32_t k, std::int32_t firstColumn,
                               double tolerance, std::int32_t& lastColumn) {
  return MatchPattern(object, k, firstColumn, tolerance, kStartModules, lastColumn);
}

std::int32_t MatchStopPattern(PDF417& object, std::int32_t k, std::int32_t firstColumn,
                              double tolerance, std::int32_t& lastColumn) {
  return MatchPattern(object, k, firstColumn, tolerance, kStopModules, lastColumn);
}

CandidateCounts CollectCandidates(PDF417& object, std::int32_t rowStep) {
  object.candidateCount = 0;
  CandidateCounts counts;
  if (rowStep < 1) return counts;
  for (std::int64_t y = rowStep / 2; y < object.image.height; y += rowStep) {
    const auto row = static_cast<std::int32_t>(y);
    ScanRowRuns(object, row);
    counts.nStart += SearchRow(object, row, MatchStartPattern, kStartPatternRuns, kStartKind);
    counts.nStop += SearchRow(object, row, MatchStopPattern, kStopPatternRuns, kStopKind);
  }
  return counts;
}

}  // namespace kelvaro
