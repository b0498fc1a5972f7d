// Several symbols in one picture: every region of pattern candidates, in every view of the
// picture that shows some, read on its own; each symbol found kept once a place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/symbol_places.h"

namespace kelvaro {

struct SeveralSymbols {
  std::vector<ScheduleResult> found;  // corners in the framed raster's coordinates
  // Regions with a start and a stop side, as a symbol has them, that no threshold read, each
  // place once, less those where a symbol was read.
  std::int32_t unreadRegions = 0;
  // Why region readings threw (see CaughtReason), each reason once: each failed alone.
  std::vector<std::string> thrown;
};

// Every symbol of the framed `pristine` raster, whatever its turn or mirror: the regions of the
// upright raster and then of each quarter turn whose census stacks both patterns (and the same on
// a copy turned upright when the sheet is tilted) read at the twenty thresholds of `t0` on cleared
// samples, each from the larger candidate table; while regions are left unread, the same turns
// mirrored. A region that lies where a symbol was read is not taken again (it is read all the
// same, so that the readings do not depend on the order threads end in): a symbol found twice
// comes back once. At most `maxSymbols`; `stop` ends it with ReadStopped. Where `first` (the
// schedule's own result) read a symbol, no region is counted unread; nothing is read when the
// picture shows no other symbol's patterns, so such a picture costs little more than `first`.
SeveralSymbols ReadEverySymbol(const ImageBuffer& pristine, std::int32_t t0,
                               std::int32_t maxSymbols, const ScheduleResult& first,
                               AttemptHost& host, const ReadStop& stop);

}  // namespace kelvaro
