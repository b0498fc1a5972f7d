// Several symbols in one picture: every region of pattern candidates read on its own at the
// schedule's thresholds, and the symbols found put in reading order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelvaro/read_result.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/search/attempt_schedule.h"

namespace kelvaro {

// At each of the twenty thresholds of `t0` in turn, the candidates of the binarized `pristine`
// framed raster grouped into regions, each read and decoded as an extended attempt is (the row
// indicators, erasures and the same trust); the symbols of distinct payloads, at most
// `maxSymbols`, with the attempt index at whose threshold they were read. Stops after a
// threshold at which every region was read; `stop` ends it with ReadStopped.
std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop);

struct SeveralSymbols {
  std::vector<ScheduleResult> found;  // corners in the framed raster's coordinates
  // Regions with a start and a stop side, as a symbol has them, that no threshold read, each
  // place once, less those where a symbol was read.
  std::int32_t unreadRegions = 0;
};

// Every symbol of the framed `pristine` raster, whatever its turn or mirror: the regions of the
// upright raster and then of each quarter turn whose census stacks both patterns (and the same on
// a copy turned upright when the sheet is tilted) read at the twenty thresholds of `t0` on cleared
// samples, each from the larger candidate table; while regions are left unread, the same turns
// mirrored. A region that lies where a symbol was read is not taken again (it is read all the
// same, so that the readings do not depend on the order threads end in): a symbol found twice
// comes back once. At most `maxSymbols`; `stop` ends it with ReadStopped. No region is counted
// unread where a symbol of `readBefore` lies (outlines read otherwise, framed coordinates).
SeveralSymbols ReadEverySymbol(const ImageBuffer& pristine, std::int32_t t0,
                               std::int32_t maxSymbols,
                               const std::vector<std::array<RealPoint, 4>>& readBefore,
                               AttemptHost& host, const ReadStop& stop);

// Of two outlines (corners going round): one's centre lies inside the other; each's inside the
// other and their areas alike, as two readings of one symbol give it.
bool Overlapping(const std::array<RealPoint, 4>& a, const std::array<RealPoint, 4>& b);
bool SamePlace(const std::array<RealPoint, 4>& a, const std::array<RealPoint, 4>& b);

// Top to bottom, and left to right among symbols whose rows overlap.
void SortInReadingOrder(std::vector<ReadResult>& results);

}  // namespace kelvaro
