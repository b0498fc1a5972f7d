// The regions of one picture read one by one at the schedule's thresholds, decoded with the
// extended decoding, and kept once per payload.
#include "recognizer/driver/several_symbols.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "recognizer/driver/extended_decode.h"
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

std::vector<ScheduleResult> ReadSymbolRegions(const ImageBuffer& pristine, std::int32_t t0,
                                              std::int32_t maxSymbols, AttemptHost& host) {
  std::vector<ScheduleResult> found;
  if (pristine.pixels == nullptr || maxSymbols < 1) return found;
  auto object = std::make_unique<PDF417>();
  ImageBuffer binary{};
  ReleaseOnExit releaseBinary{binary};
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    if (host.CancelRequested()) break;
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
    ReleaseImageBuffer(object->image);
    CopyImageBuffer(pristine, object->image);
    SetThreshold(*object, static_cast<std::uint8_t>(threshold));
    Binarize(*object);
    CollectCandidates(*object, kPassRowStep);
    const std::vector<SymbolRegion> regions = FindSymbolRegions(*object, kPassRowStep);
    if (regions.empty()) continue;
    ReleaseImageBuffer(binary);
    CopyImageBuffer(object->image, binary);
    std::size_t read = 0;
    for (const SymbolRegion& region : regions) {
      Restore(binary, *object);
      std::int32_t status = -1;
      try {
        status = RecognitionPassInRegion(*object, region, kPassRowStep, kPassSampleLineCount);
      } catch (...) {
        status = -1;
      }
      if (status != 0) continue;
      ScheduleResult result;
      ExtendedDecodeDimensions dimensions;
      if (DecodeExtended(*object, result.symbol, dimensions) < 0) continue;
      ++read;
      if (Known(found, result.symbol)) continue;
      result.outcome = ScheduleOutcome::kRead;
      result.attempt = attempt;
      result.threshold = threshold;
      result.corners = OuterCorners(object->edgePoints);
      result.rows = dimensions.rows;
      result.columns = dimensions.columns;
      result.ecLevel = dimensions.ecLevel;
      found.push_back(std::move(result));
      if (static_cast<std::int32_t>(found.size()) >= maxSymbols) return found;
    }
    if (read == regions.size()) break;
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
