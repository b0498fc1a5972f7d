// The regions of one picture read one by one at the schedule's thresholds, decoded with the
// extended decoding, and kept once per payload.
#include "recognizer/driver/several_symbols.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "recognizer/driver/extended_decode.h"
#include "recognizer/driver/task_set.h"
#include "recognizer/locate/binarize.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/locate/symbol_regions.h"

namespace kelvaro {

namespace {

bool Known(const std::vector<ScheduleResult>& found, const DecodedSymbol& symbol) {
  return std::any_of(found.begin(), found.end(), [&](const ScheduleResult& r) {
    return r.symbol.payload == symbol.payload && r.symbol.macro == symbol.macro;
  });
}

// The binarized raster back into the object's image, which has its shape.
void Restore(const ImageBuffer& binary, PDF417& object) {
  std::memcpy(object.image.pixels, binary.pixels,
              static_cast<std::size_t>(binary.stride) * static_cast<std::size_t>(binary.height));
}

}  // namespace

namespace {

// What one threshold's regions gave, before the schedule keeps them in order.
struct RegionReading {
  bool decoded = false;
  ScheduleResult result;
};

struct ThresholdRegions {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::vector<RegionReading> regions;  // empty: the threshold showed no region
  std::size_t task = 0;
  std::exception_ptr error;
};

// Every region that the threshold's candidates show, read in turn on the one binarized raster.
void ReadRegionsAt(PDF417& object, const ImageBuffer& pristine, ThresholdRegions& unit) {
  ImageBuffer binary{};
  ReleaseOnExit releaseBinary{binary};
  ReleaseImageBuffer(object.image);
  CopyImageBuffer(pristine, object.image, object.stop.Stop());
  SetThreshold(object, static_cast<std::uint8_t>(unit.threshold));
  Binarize(object);
  CollectCandidates(object, kPassRowStep);
  const std::vector<SymbolRegion> regions = FindSymbolRegions(object, kPassRowStep);
  if (regions.empty()) return;
  CopyImageBuffer(object.image, binary, object.stop.Stop());
  for (const SymbolRegion& region : regions) {
    RegionReading& reading = unit.regions.emplace_back();
    Restore(binary, object);
    std::int32_t status = -1;
    try {
      status = RecognitionPassInRegion(object, region, kPassRowStep, kPassSampleLineCount);
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      status = -1;
    }
    if (status != 0) continue;
    ScheduleResult& result = reading.result;
    ExtendedDecodeDimensions dimensions;
    if (DecodeExtended(object, result.symbol, dimensions) < 0) continue;
    reading.decoded = true;
    result.outcome = ScheduleOutcome::kRead;
    result.attempt = unit.attempt;
    result.threshold = unit.threshold;
    result.corners = OuterCorners(object.edgePoints);
    result.rows = dimensions.rows;
    result.columns = dimensions.columns;
    result.ecLevel = dimensions.ecLevel;
  }
}

}  // namespace

std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop) {
  std::vector<ScheduleResult> found;
  if (pristine.pixels == nullptr || maxSymbols < 1) return found;
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(&stop);
  std::vector<ThresholdRegions> units(static_cast<std::size_t>(kRecognitionAttempts));
  for (std::size_t u = 0; u < units.size(); ++u) {
    units[u].attempt = static_cast<std::int32_t>(u);
    units[u].threshold = AttemptThreshold(t0, units[u].attempt);
  }
  // With a pool, the thresholds a few ahead of the one taken up are read on it, each in an object
  // of its own: most pictures end after the first thresholds.
  WorkPool* pool = host.Pool();
  std::optional<TaskSet> tasks;
  if (pool != nullptr) tasks.emplace(pool);
  const std::size_t ahead = pool == nullptr ? 0 : pool->ThreadCount();
  std::size_t launched = 0;
  const auto launch = [&](std::size_t until) {
    for (; launched < std::min(until, units.size()); ++launched) {
      ThresholdRegions& unit = units[launched];
      unit.task = tasks->Add([&pristine, &unit, &stop] {
        try {
          const auto own = std::make_unique<PDF417>();
          own->stop = StopMeter(&stop);
          const ReleaseOnExit release{own->image};
          ReadRegionsAt(*own, pristine, unit);
        } catch (...) {
          unit.error = std::current_exception();
        }
      });
    }
  };
  const ReleaseOnExit release{object->image};
  for (ThresholdRegions& unit : units) {
    stop.Check();
    if (tasks) {
      launch(static_cast<std::size_t>(unit.attempt) + 1 + ahead);
      tasks->Wait(unit.task, true, &stop);
      if (unit.error) std::rethrow_exception(unit.error);
    } else {
      // No reading may depend on the thresholds before: each starts on cleared samples, as in an
      // object of its own on the pool.
      std::fill_n(object->codewordSamples.get(), kCodewordSamplesSize, std::uint8_t{0});
      ReadRegionsAt(*object, pristine, unit);
    }
    if (unit.regions.empty()) continue;
    std::size_t read = 0;
    for (RegionReading& reading : unit.regions) {
      if (!reading.decoded) continue;
      ++read;
      if (Known(found, reading.result.symbol)) continue;
      found.push_back(std::move(reading.result));
      if (static_cast<std::int32_t>(found.size()) >= maxSymbols) return found;
    }
    if (read == unit.regions.size()) break;
  }
  return found;
}

void SortInReadingOrder(std::vector<ReadResult>& results) {
  const auto top = [](const ReadResult& r) {
    return std::min({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto bottom = [](const ReadResult& r) {
    return std::max({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto left = [](const ReadResult& r) {
    return std::min({r.corners[0].x, r.corners[1].x, r.corners[2].x, r.corners[3].x});
  };
  std::stable_sort(results.begin(), results.end(),
                   [&](const ReadResult& a, const ReadResult& b) { return top(a) < top(b); });
  // Bands of symbols whose rows overlap the band's first, each band left to right.
  auto bandStart = results.begin();
  while (bandStart != results.end()) {
    std::int32_t bandBottom = bottom(*bandStart);
    auto bandEnd = std::next(bandStart);
    while (bandEnd != results.end() && top(*bandEnd) < bandBottom) {
      bandBottom = std::max(bandBottom, bottom(*bandEnd));
      ++bandEnd;
    }
    std::stable_sort(bandStart, bandEnd,
                     [&](const ReadResult& a, const ReadResult& b) { return left(a) < left(b); });
    bandStart = bandEnd;
  }
}

}  // namespace kelvaro
