// Pattern matching against the first bar's module width, and the candidate row scan.
#include "recognizer/locate/start_stop_patterns.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "recognizer/locate/runs.h"

namespace kelvaro {

namespace {

std::int32_t MatchPattern(const RunTable& runs, std::int32_t k, std::int32_t firstColumn,
                          double tolerance, std::span<const std::int32_t> modules,
                          std::int32_t& lastColumn) {
  const auto count = static_cast<std::int32_t>(modules.size());
  if (k < 0 || k > runs.runCount - count) return 1;
  const auto first = static_cast<std::size_t>(k);
  const double unitWidth = static_cast<double>(runs.runLengths[first]) / modules[0];
  std::int64_t pixels = runs.runLengths[first];
  for (std::size_t i = 1; i < modules.size(); ++i) {
    const std::int32_t length = runs.runLengths[first + i];
    const double elementWidth = static_cast<double>(length) / modules[i];
    if (elementWidth > unitWidth && unitWidth / elementWidth < tolerance) return 1;
    if (elementWidth < unitWidth && elementWidth / unitWidth < tolerance) return 1;
    pixels += length;
  }
  lastColumn = static_cast<std::int32_t>(firstColumn + pixels - 1);
  return 0;
}

using Matcher = std::int32_t (*)(const RunTable&, std::int32_t, std::int32_t, double,
                                 std::int32_t&);

// Records the row's matches of one pattern, left to right; returns how many.
std::int32_t SearchRow(const RunTable& runs, CandidateTable& table, std::int32_t y, Matcher match,
                       std::int32_t patternRuns, std::uint8_t kind) {
  const std::int32_t limit = std::clamp(table.candidateLimit, 0, kMaxGroupedCandidates);
  std::int32_t found = 0;
  std::int32_t firstColumn = 0;
  for (std::int32_t k = 0; k < runs.runCount - (patternRuns - 1); ++k) {
    std::int32_t lastColumn = 0;
    if (runs.runDark[static_cast<std::size_t>(k)] == 1 &&
        match(runs, k, firstColumn, kScanTolerance, lastColumn) == 0) {
      if (table.candidateCount >= limit) return found;
      table.candidates[static_cast<std::size_t>(table.candidateCount++)] =
          PatternCandidate{kind, firstColumn, y, lastColumn, y};
      ++found;
    }
    firstColumn += runs.runLengths[static_cast<std::size_t>(k)];
  }
  return found;
}

}  // namespace

std::int32_t MatchStartPattern(const RunTable& runs, std::int32_t k, std::int32_t firstColumn,
                               double tolerance, std::int32_t& lastColumn) {
  return MatchPattern(runs, k, firstColumn, tolerance, kStartModules, lastColumn);
}

std::int32_t MatchStopPattern(const RunTable& runs, std::int32_t k, std::int32_t firstColumn,
                              double tolerance, std::int32_t& lastColumn) {
  return MatchPattern(runs, k, firstColumn, tolerance, kStopModules, lastColumn);
}

CandidateCounts CollectCandidates(const RunReader& reader, CandidateTable& table,
                                  std::int32_t rowStep) {
  table.candidateCount = 0;
  CandidateCounts counts;
  if (rowStep < 1) return counts;
  const RunTable& runs = reader.runs;
  for (std::int64_t y = rowStep / 2; y < reader.source.height; y += rowStep) {
    const auto row = static_cast<std::int32_t>(y);
    ScanRowRuns(reader, row);
    counts.nStart += SearchRow(runs, table, row, MatchStartPattern, kStartPatternRuns, kStartKind);
    counts.nStop += SearchRow(runs, table, row, MatchStopPattern, kStopPatternRuns, kStopKind);
  }
  return counts;
}

}  // namespace kelvaro
