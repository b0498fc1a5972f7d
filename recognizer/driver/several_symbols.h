// Several symbols in one picture: every region of pattern candidates read on its own at the
// schedule's thresholds, and the symbols found put in reading order.
#pragma once

#include <cstdint>
#include <vector>

#include "kelvaro/read_result.h"
#include "recognizer/driver/attempt_schedule.h"
#include "recognizer/driver/image_buffer.h"

namespace kelvaro {

// At each of the twenty thresholds of `t0` in turn, the candidates of the binarized `pristine`
// framed raster grouped into regions, each read and decoded as an extended attempt is (the row
// indicators, erasures and the same trust); the symbols of distinct payloads, at most
// `maxSymbols`, with the attempt index at whose threshold they were read. Stops after a
// threshold at which every region was read; `stop` ends it with ReadStopped.
std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop);

// Top to bottom, and left to right among symbols whose rows overlap.
void SortInReadingOrder(std::vector<ReadResult>& results);

}  // namespace kelvaro
