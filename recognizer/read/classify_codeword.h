// Turning the eight pixel widths of one codeword into its value in one cluster's pattern table,
// by normalising them to 17 modules and looking the modules up.
#pragma once

#include <cstdint>
#include <span>

#include "recognizer/read/codeword_patterns.h"

namespace kelvaro {

using CodewordWidths = std::span<const std::int32_t, kCodewordElements>;

// Module counts of the widths; false when they cannot form a pattern (the truncated counts
// already exceed 17 modules, or the widths are negative or sum to 0).
bool NormalizeCodewordWidths(CodewordWidths widths, CodewordPattern& modules);

// The codeword value 0..928 whose pattern in the cluster's table equals the normalised widths,
// -1 when none does, -2 when `clusterNumber` is not 1, 2 or 3. Widths summing to 0 give -1.
std::int32_t ClassifyCodeword(std::int32_t clusterNumber, CodewordWidths widths);

// The codeword value 0..928 whose pattern in the cluster's table is `modules` (normalised), -1
// when none is, -2 when `clusterNumber` is not 1, 2 or 3: widths normalised once, tried in
// several clusters.
std::int32_t ClassifyModules(std::int32_t clusterNumber, const CodewordPattern& modules);

// The same result from a plain scan of the table: the reference for the index, and its baseline.
std::int32_t ClassifyCodewordByScan(std::int32_t clusterNumber, CodewordWidths widths);

}  // namespace kelvaro
