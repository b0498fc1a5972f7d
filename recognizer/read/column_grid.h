// The boundaries between codeword columns, fitted from sample lines laid across the symbol
// between the inner edges of its start and stop patterns.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "recognizer/image/points.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/locate/runs.h"

namespace kelvaro {

inline constexpr std::int32_t kMaxColumnBoundaries = 31;
inline constexpr std::int32_t kMaxSampleLineCount = 50;

// Where each column boundary found crosses the outline's edge lines.
struct ColumnEnds {
  std::array<RealPoint, kMaxColumnBoundaries> columnEndsB{};  // on edgeLineB
  std::array<RealPoint, kMaxColumnBoundaries> columnEndsA{};  // on edgeLineA
};

// kRead with `boundaryCount` set and the boundary ends in `ends`, or kNoColumns: a sample line
// without runs, or a further boundary found with all 31 already stored (more than 30 data
// columns, a pass that cannot succeed).
PassStatus FindColumnBoundaries(const RunReader& reader, const Outline& outline,
                                const EdgeLines& lines, std::int32_t sampleLineCount,
                                ColumnEnds& ends, std::int32_t& boundaryCount);

// The steps, from the sample point P along the sample line's major axis, to the last pixel of
// the codeword that starts at run `r` (u steps in); -1 when the profile is too short for it.
std::int32_t CodewordEndOffset(std::span<const std::int32_t> runLengths,
                               std::span<const std::uint8_t> runDark, std::int32_t r,
                               std::int32_t u);

// The boundary through the best-supported pair of `points` (one per sample line; x < 0 for a
// line without a point): true and `boundary` set, or false when no pair qualifies.
bool FitColumnBoundary(std::span<const RealPoint> points, Line& boundary);

}  // namespace kelvaro
