// A quick look for start and stop patterns on sparse scan lines across and along the picture,
// both ways: where no pattern stacks on a neighbouring line, the extended search has nothing to
// read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recognizer/image/raster.h"
#include "recognizer/search/symbol_places.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// Turns in the order the census counts them: a pass on the raster turned by kCensusTurns[i]
// reads the lines of turn i left to right.
inline constexpr std::array<std::int32_t, 4> kCensusTurns{0, 90, 180, 270};
// A symbol's two sides stack about alike; at most 5 of one kind to 2 of the other.
inline constexpr std::int32_t kMaxStackImbalance = 5;

struct PatternCensus {
  // Per turn and kind (start, stop): the patterns found again on a line 3 px to either side at
  // nearly the same place and width, by the best of the line's binarizations.
  std::array<std::array<std::int32_t, 2>, 4> stacked{};
  // Per turn: the middle half of the stacked patterns' shifts along the line per pixel across
  // (the tangent of the symbol's tilt off the turn), averaged; 0 where none stacked.
  std::array<double, 4> lean{};
  // Per turn: some stacked pattern found again on the next sampled line, near where it lay: a
  // side of a symbol, which texture seldom gives.
  std::array<bool, 4> chained{};
  // Per turn and kind: patterns of light bars on dark found again on the sampled line before,
  // over every split (an inverted symbol's); the counts above leave them out.
  std::array<std::array<std::int32_t, 2>, 4> inverted{};
  // Per turn and kind: the sides, chains of stacked patterns over three sampled lines or more,
  // each chain once (a fork of one chain is the same side).
  std::array<std::array<std::int32_t, 2>, 4> sides{};
  // Every stacked pattern counted above: where its middle lies, by which split, turn and kind.
  struct Stacked {
    RealPoint middle;
    std::uint8_t split = 0;
    std::uint8_t turn = 0;
    std::uint8_t kind = 0;
  };
  std::vector<Stacked> places;
};

// Scans every 9th row and every 9th column of `raster` (a symbol 12 px high holds one, and a line
// 3 px to one side of it), each split by local means along itself and at `threshold`; a pattern
// found is looked for again on the lines 3 px to either side, near where it lies.
// `stop` is polled as the lines go by. Throws std::bad_alloc.
PatternCensus TakePatternCensus(const RasterView& raster, std::int32_t threshold,
                                const ReadStop* stop = nullptr);

// The same census less every pattern whose middle lies inside one of `covered` (outlines in the
// raster's coordinates): what is left is the evidence of a symbol besides those.
PatternCensus TakePatternCensus(const RasterView& raster, std::int32_t threshold,
                                std::span<const Quad> covered, const ReadStop* stop = nullptr);

// True when some turn shows stacked patterns of both kinds, or a chained one: texture stacks a
// pattern of one kind now and then, a symbol both kinds (or its one side left) on every line
// that crosses it.
bool AnyStackedPattern(const PatternCensus& census);

// True when some turn stacks light-on-dark patterns of both kinds, as an inverted symbol does.
bool AnyInvertedPattern(const PatternCensus& census);

// True when some turn shows two sides of each kind or more: two symbols' worth, where one symbol
// that no route read shows one of each.
bool TwoSymbolsShown(const PatternCensus& census);

// True when some turn stacks patterns of both kinds, as a symbol of its own does.
bool BothKindsStacked(const PatternCensus& census);

// The same as BothKindsStacked on the census less every pattern whose middle lies inside one of
// `covered`, from the places the census kept: no lines read again.
bool BothKindsStackedOutside(const PatternCensus& census, std::span<const Quad> covered);

}  // namespace kelvaro
