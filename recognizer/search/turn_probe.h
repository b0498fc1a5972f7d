// The extended search's probe: how strongly each quarter turn of the picture shows stacked start
// and stop patterns, judged on a few of its scan lines, and the order the turns are tried in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "recognizer/image/raster.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// The quarter turns the extended search reads the picture at, in the order ties are taken.
inline constexpr std::array<std::int32_t, 4> kSearchTurns{0, 180, 90, 270};
// A turn is searched only when it stacks at least this many of the fewer kind of pattern.
inline constexpr std::int32_t kMinStackedPatterns = 2;

using TurnScores = std::array<std::int32_t, kSearchTurns.size()>;

// A symbol stacks both patterns on most of its rows and about alike; texture stacks a few,
// mostly of one kind: the fewer count of `stacked` (start, stop), 0 when they are too unlike.
std::int32_t BalancedStacks(const std::array<std::int32_t, 2>& stacked);

// Per turn of kSearchTurns, how many patterns stack on the next scan line, on the plain
// threshold at `t0` and on a local one along the line (fine modules can merge under the local
// one, a dim side can vanish under the plain one); only the probe's lines are copied and
// binarized, not the picture. Works in `object`, whose image it leaves empty.
TurnScores ProbeTurns(const RasterView& picture, std::int32_t t0, PDF417& object,
                      const ReadStop* stop);

// The turns from the strongest score down, ties in kSearchTurns's order.
std::array<std::size_t, kSearchTurns.size()> TurnOrder(const TurnScores& scores);

}  // namespace kelvaro
