// The regions of one picture read threshold by threshold, each region on its own: what the
// search for several symbols and the twenty attempts' last resort take their symbols from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/symbol_regions.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/symbol_places.h"

namespace kelvaro {

// Half the schedule's row step: every symbol of 3 rows of 3 modules at 2 px is crossed twice.
inline constexpr std::int32_t kFinerRowStep = 10;

// The box of the region's candidates over the rows its first bar covers, on its own raster.
Quad RegionBox(const SymbolRegion& region);

// What one region gave at one threshold.
struct RegionReading {
  bool decoded = false;
  bool paired = false;    // a start side and a stop side: it looked like a symbol
  bool outlined = false;  // both sides fitted, their reading failed: `outline` holds them
  std::array<PixelPoint, 8> outline{};
  SymbolRegion region;  // kept for a grouped reading only
  ScheduleResult result;
  std::string thrown;  // why its pass threw (see CaughtReason); empty when it did not
};

// One threshold's regions in reading order; none when the threshold showed no region.
struct ThresholdRegions {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::int32_t rowStep = kPassRowStep;
  std::vector<RegionReading> regions;
  std::size_t task = 0;
  std::exception_ptr error;
};

// The regions that `raster` binarized at `threshold` shows, its candidates collected at
// `rowStep` (from the larger table when `grouped`); `object` left with the binarized raster.
std::vector<SymbolRegion> RegionsAt(PDF417& object, const ImageBuffer& raster,
                                    std::int32_t threshold, std::int32_t rowStep, bool grouped);

// The twenty thresholds of `t0` on `raster`, each one's regions handed to `take` in order until
// it returns true. `grouped`: from the larger candidate table, every region on cleared samples
// and edge points and with 30 sample lines, so that no reading depends on another. With the
// host's pool the thresholds a few ahead are read on it, each in an object of its own; the
// readings are the same without. `stop` ends it with ReadStopped.
void ReadByThreshold(const ImageBuffer& raster, std::int32_t t0, std::int32_t rowStep, bool grouped,
                     AttemptHost& host, const ReadStop& stop,
                     const std::function<bool(ThresholdRegions&)>& take);

// At each of the twenty thresholds of `t0` in turn, the candidates of the binarized `pristine`
// framed raster grouped into regions, each read and decoded as an extended attempt is (the row
// indicators, erasures and the same trust); the symbols of distinct payloads, at most
// `maxSymbols`, with the attempt index at whose threshold they were read. Stops after a
// threshold at which every region was read; `stop` ends it with ReadStopped.
std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop);

}  // namespace kelvaro
