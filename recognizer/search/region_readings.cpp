// Regions read one by one at the schedule's thresholds, decoded with the extended decoding; the
// thresholds ahead on the pool, each in an object of its own.
#include "recognizer/search/region_readings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "recognizer/image/binarize.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/caught_reason.h"
#include "recognizer/search/extended_decode.h"
#include "recognizer/threads/task_set.h"

namespace kelvaro {

namespace {

// The extended search's sample lines for the column grid: tall symbols want more than 15.
constexpr std::int32_t kGroupedSampleLineCount = 30;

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

// Every region that the threshold's candidates show, read in turn on the one binarized raster.
// `grouped`: from the larger candidate table, each region on cleared samples and edge points, so
// that no reading depends on what the object read before, here or in another object on the pool.
void ReadRegionsAt(PDF417& object, const ImageBuffer& pristine, ThresholdRegions& unit,
                   bool grouped) {
  ImageBuffer binary{};
  ReleaseOnExit releaseBinary{binary};
  std::vector<SymbolRegion> regions =
      RegionsAt(object, pristine, unit.threshold, unit.rowStep, grouped);
  if (regions.empty()) return;
  CopyImageBuffer(object.image, binary, object.stop.Stop());
  for (SymbolRegion& region : regions) {
    RegionReading& reading = unit.regions.emplace_back();
    reading.paired = region.startCount >= 2 && region.stopCount >= 2;
    Restore(binary, object);
    if (grouped) {
      object.samples.ClearSamples();
      object.outline.edgePoints = {};
    }
    PassStatus status = PassStatus::kThrew;
    try {
      status = RecognitionPassInRegion(object, region, unit.rowStep,
                                       grouped ? kGroupedSampleLineCount : kPassSampleLineCount);
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      reading.thrown = CaughtReason();
    }
    if (grouped) reading.region = std::move(region);
    if (ReadingFailed(status)) {
      reading.outlined = true;
      reading.outline = object.outline.edgePoints;
    }
    if (status != PassStatus::kRead) continue;
    ScheduleResult& result = reading.result;
    ExtendedDecodeDimensions dimensions;
    if (DecodeExtended(object.matrix, result.symbol, dimensions) < 0) continue;
    reading.decoded = true;
    result.outcome = ScheduleOutcome::kRead;
    result.attempt = unit.attempt;
    result.threshold = unit.threshold;
    result.corners = OuterCorners(object.outline.edgePoints);
    result.compact = object.outline.compactForm;
    result.mirrored = dimensions.rowsReversed;
    result.rows = dimensions.rows;
    result.columns = dimensions.columns;
    result.ecLevel = dimensions.ecLevel;
  }
}

}  // namespace

Quad RegionBox(const SymbolRegion& region) {
  double left = 1e300, right = -1e300;
  for (const PatternCandidate& c : region.candidates) {
    left = std::min(left, static_cast<double>(std::min(c.firstX, c.lastX)));
    right = std::max(right, static_cast<double>(std::max(c.firstX, c.lastX)));
  }
  const auto low = static_cast<double>(region.lowestRow);
  const auto high = static_cast<double>(region.highestRow);
  return {RealPoint{left, low}, RealPoint{right, low}, RealPoint{right, high},
          RealPoint{left, high}};
}

std::vector<SymbolRegion> RegionsAt(PDF417& object, const ImageBuffer& raster,
                                    std::int32_t threshold, std::int32_t rowStep, bool grouped) {
  ReleaseImageBuffer(object.image);
  CopyImageBuffer(raster, object.image, object.stop.Stop());
  SetThreshold(object, static_cast<std::uint8_t>(threshold));
  Binarize(object.image, object.grey, object.threshold, object.stop);
  if (grouped) object.candidateTable.candidateLimit = kMaxGroupedCandidates;
  CollectCandidates(object.Reader(), object.candidateTable, rowStep);
  object.candidateTable.candidateLimit = kMaxCandidates;
  return FindSymbolRegions(object.candidateTable, object.image, rowStep);
}

// Most pictures end after the first thresholds: only a few are read ahead.
void ReadByThreshold(const ImageBuffer& raster, std::int32_t t0, std::int32_t rowStep, bool grouped,
                     AttemptHost& host, const ReadStop& stop,
                     const std::function<bool(ThresholdRegions&)>& take) {
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(&stop);
  std::vector<ThresholdRegions> units(static_cast<std::size_t>(kRecognitionAttempts));
  for (std::size_t u = 0; u < units.size(); ++u) {
    units[u].attempt = static_cast<std::int32_t>(u);
    units[u].threshold = AttemptThreshold(t0, units[u].attempt);
    units[u].rowStep = rowStep;
  }
  WorkPool* pool = host.Pool();
  std::optional<TaskSet> tasks;
  if (pool != nullptr) tasks.emplace(pool);
  const std::size_t ahead = pool == nullptr ? 0 : pool->ThreadCount();
  std::size_t launched = 0;
  const auto launch = [&](std::size_t until) {
    for (; launched < std::min(until, units.size()); ++launched) {
      ThresholdRegions& unit = units[launched];
      unit.task = tasks->Add([&raster, &unit, &stop, grouped] {
        try {
          const auto own = std::make_unique<PDF417>();
          own->stop = StopMeter(&stop);
          const ReleaseOnExit release{own->image};
          ReadRegionsAt(*own, raster, unit, grouped);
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
      object->samples.ClearSamples();
      ReadRegionsAt(*object, raster, unit, grouped);
    }
    if (take(unit)) return;
  }
}

std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host,
                                              const ReadStop& stop) {
  std::vector<ScheduleResult> found;
  if (pristine.pixels == nullptr || maxSymbols < 1) return found;
  ReadByThreshold(pristine, t0, kPassRowStep, false, host, stop, [&](ThresholdRegions& unit) {
    if (unit.regions.empty()) return false;
    std::size_t read = 0;
    for (RegionReading& reading : unit.regions) {
      if (!reading.decoded) continue;
      ++read;
      if (Known(found, reading.result.symbol)) continue;
      found.push_back(std::move(reading.result));
      if (static_cast<std::int32_t>(found.size()) >= maxSymbols) return true;
    }
    return read == unit.regions.size();
  });
  return found;
}

}  // namespace kelvaro
