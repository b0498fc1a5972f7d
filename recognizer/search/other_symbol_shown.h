// Whether a picture shows a symbol besides the one the schedule read, from evidence counted:
// start and stop patterns of its own, or a second region inside the read symbol's outline.
#pragma once

#include <cstdint>

#include "recognizer/image/raster.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// The census of `pristine` at `t0`: the one the schedule took when it has it, else taken now.
PatternCensus CensusOf(const RasterView& pristine, std::int32_t t0, const ScheduleResult& first,
                       const ReadStop& stop);

// Where `first` (the schedule's result on the framed `pristine`, `t0` its threshold) read
// nothing: whether the census shows two sides of each kind in one turn, or a turn stacking both
// kinds two regions at `t0` (one unreadable symbol is what the schedule's routes tried already).
// Where it read a symbol: whether start and stop patterns stack in one turn outside its outline or,
// as a fit may span two neighbours whose sides lie in line, a second region with both sides lies
// inside it. The twenty attempts' outline is looked at on the picture around it at their threshold,
// where a region too tilted to be found spans nothing either; the extended search's on the whole
// picture as that attempt turned and split it, which must show its one region there, or else (a
// resampled view shows none) its census one side of some kind in every turn and the picture, at
// `t0` in that attempt's quarter turn, at most one region inside the outline. Polls `stop`.
bool OtherSymbolShown(const RasterView& pristine, std::int32_t t0, const ScheduleResult& first,
                      const ReadStop& stop);

}  // namespace kelvaro
