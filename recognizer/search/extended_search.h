// The search that runs when all twenty threshold attempts have failed: passes on turned,
// mirrored, enlarged and locally thresholded copies of the framed picture, at finer row steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "kelvaro/work_pool.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/extended_attempt_report.h"
#include "recognizer/search/extended_decode.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/search_budget.h"

namespace kelvaro {

// The decode result reported for a decoding that corrected more errors than an extended read
// may trust; the attempt fails.
inline constexpr std::int32_t kBeyondMargin = -3;

struct ExtendedHooks {
  // Decodes the codeword matrix a pass read (it returned 0) into its second argument;
  // negative means failure. May run on any thread of `pool`, as may `retry`.
  std::function<std::int32_t(const CodewordMatrix&, ExtendedDecoded&)> decode;
  // After a pass that did not return 0, on the raster it binarized: may read it another way and
  // gives the status the attempt goes on with (the search's own choices keep the pass's).
  // What a reading that it survives threw goes to `thrown`.
  std::function<PassStatus(PDF417&, PassStatus status, std::int32_t rowStep,
                           std::int32_t sampleLineCount, std::string& thrown)>
      retry;
  std::function<void(const ExtendedAttemptReport&)> report;  // after every attempt
  std::function<void()> progress;                            // before every attempt
  // Polled between attempts; true ends the search (a stop, or the budget spent).
  std::function<bool()> cancelled;
  // The work counted against the search, in the order its attempts are taken up: each attempt by
  // the raster it reads, each copy by its size, each probe by the picture's. None: not counted.
  SearchBudget* budget = nullptr;
  // Every one of the twenty attempts outlined a symbol (or read one that did not decode): on the
  // picture as it lies, the upright resampling and the enlarged copy go first.
  bool twentyOutlined = false;
  // Polled within the attempts, the copies and the probes, on every thread; none: never stops.
  const ReadStop* stop = nullptr;
  // Threads the attempts may run ahead on; their reports still come in order, on the caller's.
  WorkPool* pool = nullptr;
};

struct ExtendedOutcome {
  bool recognized = false;
  ExtendedAttemptReport attempt;  // the attempt that decoded
  // The outline found on the transformed copy; MapToSource with `sourceWidth` and
  // `sourceHeight` takes its points to the framed picture.
  std::array<PixelPoint, 8> edgePoints{};
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  bool compactForm = false;  // Compact PDF417 (see Outline::compactForm)
  ExtendedDecoded decoded;   // what the attempt that read decoded
};

// Runs the extended attempts in order on copies of `pristineFramed` until one decodes, the
// attempts run out or `hooks.cancelled` says so; none where `census` (of `pristineFramed`) shows
// no stacked pattern. `t0` is the starting threshold of the run. The passes on the picture's own
// turns work in `work` when given (its image is replaced and left to the caller to release), else
// in an object of their own. Memory exhaustion while making a copy propagates as std::bad_alloc.
ExtendedOutcome RunExtendedSearch(const ImageBuffer& pristineFramed, std::int32_t t0,
                                  const PatternCensus& census, ExtendedHooks& hooks,
                                  PDF417* work = nullptr);

}  // namespace kelvaro
