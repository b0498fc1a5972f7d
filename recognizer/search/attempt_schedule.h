// The twenty threshold attempts on a framed raster, run by the library's reading of a picture,
// and what they tell and ask the host of that read while they run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "decoder/decoded_symbol.h"
#include "kelvaro/attempt_report.h"
#include "kelvaro/work_pool.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/extended_attempt_report.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

inline constexpr std::int32_t kRecognitionAttempts = 20;
inline constexpr std::int32_t kPassRowStep = 20;
inline constexpr std::int32_t kPassSampleLineCount = 15;
// Every pass threshold, of the twenty attempts and of the extended search, lies within these.
inline constexpr std::int32_t kLowestThreshold = 20;
inline constexpr std::int32_t kHighestThreshold = 235;
constexpr std::int32_t ClampThreshold(std::int32_t t) {
  return std::clamp(t, kLowestThreshold, kHighestThreshold);
}
// The finest row step a pass is run at: a symbol of few rows wants more scan rows.
inline constexpr std::int32_t kFineRowStep = 3;

// Threshold of attempt `attempt` (0..19) for the starting threshold `t0`: alternately below and
// above t0 by a growing step of 10, clamped to 20..235.
std::int32_t AttemptThreshold(std::int32_t t0, std::int32_t attempt);

// What the schedule tells its caller while it runs, and asks it between attempts.
class AttemptHost {
 public:
  virtual ~AttemptHost() = default;
  // Before every attempt.
  virtual void AppendProgressMark() {}
  // Polled before every attempt and within them (on the schedule's thread); true ends the
  // schedule without the attempt.
  virtual bool CancelRequested() { return false; }
  // The stop the schedule polls instead, when the host keeps one (its deadline, a flag for the
  // pool's threads); none: a stop that asks CancelRequested.
  virtual const ReadStop* Stop() { return nullptr; }
  virtual void ReportAttempt(const AttemptReport& /*report*/) {}
  // Before ReportAttempt of an attempt whose pass threw: why (see CaughtReason).
  virtual void ReportPassThrew(const AttemptReport& /*report*/, const std::string& /*reason*/) {}
  // False runs the twenty attempts alone; true lets the extended search follow when they fail.
  virtual bool ExtendedSearchEnabled() { return true; }
  virtual void ReportExtendedAttempt(const ExtendedAttemptReport& /*report*/) {}
  // True when the caller reads every symbol of the picture itself afterwards; false lets the
  // schedule end, when every route failed, with the largest symbol a region of its own gives.
  virtual bool SeveralSymbolsWanted() { return false; }
  // Threads the extended search may run its attempts ahead on; none: the calling thread alone.
  virtual WorkPool* Pool() { return nullptr; }
  // What the extended search's work budget is multiplied by (1: as the census earns it).
  virtual double SearchEffort() { return 1.0; }
  // The extended search ended with its budget spent, after `attempts` extended attempts.
  virtual void ReportBudgetSpent(std::int32_t /*attempts*/) {}
};

// The outline's outer corners in the order of ScheduleResult::corners.
std::array<RealPoint, 4> OuterCorners(const std::array<PixelPoint, 8>& edgePoints);

enum class ScheduleOutcome : std::uint8_t { kRead, kNotRead, kCancelled, kTimedOut };

struct ScheduleResult {
  ScheduleOutcome outcome = ScheduleOutcome::kNotRead;
  std::int32_t attempt = -1;  // the attempt that read the symbol
  std::int32_t threshold = 0;
  bool extended = false;  // read by the extended search, in `extendedAttempt`
  ExtendedAttemptReport extendedAttempt;
  DecodedSymbol symbol;
  // Going round the symbol: the start side's end A and end B, then the stop side's end B and
  // end A, in the framed raster's coordinates (y counted from the bottom row).
  std::array<RealPoint, 4> corners{};
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t ecLevel = -1;
  bool compact = false;  // Compact PDF417: no right indicator, a one-module bar for the stop
  // The symbol lay mirrored top to bottom: read from a mirrored copy, or its rows in reverse.
  bool mirrored = false;
  // The census of the framed raster at `t0` that the extended search took, when it ran.
  std::optional<PatternCensus> census;
};

// How a schedule stopped for `reason` ends.
ScheduleOutcome StoppedOutcome(StopReason reason);

// Runs the attempts on the object's `image`, the framed raster, from the starting threshold `t0`
// (its brightness estimate); when all fail and the host allows it, the extended search follows.
// Every attempt reads the same grey plane of the raster at its own threshold, so the raster
// itself is never overwritten. The object's tables afterwards are unspecified: what was read is
// in the result. Memory exhaustion outside a pass and outside the extended search propagates as
// std::bad_alloc; within the search it ends the search without a result. A stop (the host's, or
// one asking CancelRequested) ends it as cancelled or timed out, within a pass too.
ScheduleResult RunAttemptSchedule(PDF417& object, std::int32_t t0, AttemptHost& host);

}  // namespace kelvaro
