// One extended attempt on one copy: a pass with its grouped pass, one-sided retry and decoding,
// and the attempts of one group (one threshold on one copy) at its row steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "recognizer/image/image_buffer.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/extended_attempt_report.h"
#include "recognizer/search/extended_decode.h"
#include "recognizer/search/extended_plan.h"
#include "recognizer/search/extended_search.h"
#include "recognizer/search/splitting_threshold.h"

namespace kelvaro {

// What an attempt found, kept until the search takes it up in order.
struct AttemptRecord {
  ExtendedAttemptReport report;                // numbered when taken up
  PassStatus passStatus = PassStatus::kThrew;  // the pass's, before the retry
  std::array<PixelPoint, 8> outline{};         // the edge points as the pass left them
  std::array<PixelPoint, 8> edges{};           // as the reading left them
  bool compactForm = false;                    // as the reading left it
  ExtendedDecoded decoded;
  // Pixels of work it counts against the budget: its pass, and the copy it was the first to read.
  std::int64_t work = 0;
};

// The record of an attempt about to run: what it reads and how; its pass status -1 until it ends.
AttemptRecord NewRecord(const RasterTransform& transform, std::int32_t threshold,
                        std::string_view binarizer, std::int32_t rowStep,
                        std::int32_t sampleLineCount);
// Whether the attempt decoded.
bool Reads(const AttemptRecord& record);
// Whether its pass fitted both sides of a symbol.
inline bool Outlines(const AttemptRecord& record) {
  return SidesFitted(record.passStatus);
}
// The outcome of an attempt that read on `copy`; its decoded content moves into it.
ExtendedOutcome ReadOutcome(AttemptRecord& record, const ImageBuffer& copy);

// What every attempt of one search reads with, on the owner's thread and the pool's alike.
struct AttemptContext {
  const ExtendedHooks* hooks = nullptr;  // decode and retry
  std::int32_t t0 = 0;
  LazySplit* split = nullptr;
  // Read by the mirrored groups, which run once the unmirrored attempts are all taken up.
  const OutlinedAttempts* outlined = nullptr;
  const ReadStop* stop = nullptr;
};

// The group's attempts on `object`: `admit` before each (false ends the group), `keep` after
// each (true: it read, and the group ends). The design's row step first (scaled with the copy);
// a finer one when it found too few patterns, on the same binarized raster.
void RunGroup(const Group& group, PDF417& object, const AttemptContext& context,
              const std::function<bool()>& admit, const std::function<bool(AttemptRecord&&)>& keep);

}  // namespace kelvaro
