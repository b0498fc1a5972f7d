// The twenty threshold attempts on a framed raster, shared by every entry into the recognition:
// the window's driver and the library's reading of a picture in memory.
#pragma once

#include <cstdint>

#include "decoder/decoded_symbol.h"
#include "kelvaro/attempt_report.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

inline constexpr std::int32_t kRecognitionAttempts = 20;
inline constexpr std::int32_t kPassRowStep = 20;
inline constexpr std::int32_t kPassSampleLineCount = 15;

// Threshold of attempt `attempt` (0..19) for the starting threshold `t0`: alternately below and
// above t0 by a growing step of 10, clamped to 20..235.
std::int32_t AttemptThreshold(std::int32_t t0, std::int32_t attempt);

// What the schedule tells its caller while it runs, and asks it between attempts.
class AttemptHost {
 public:
  virtual ~AttemptHost() = default;
  // Before every attempt (the window's status dot).
  virtual void AppendProgressMark() {}
  // Polled before every attempt; true ends the schedule without the attempt.
  virtual bool CancelRequested() { return false; }
  virtual void ReportAttempt(const AttemptReport& /*report*/) {}
};

enum class ScheduleOutcome : std::uint8_t { kRead, kNotRead, kCancelled };

struct ScheduleResult {
  ScheduleOutcome outcome = ScheduleOutcome::kNotRead;
  std::int32_t attempt = -1;  // the attempt that read the symbol
  std::int32_t threshold = 0;
  DecodedSymbol symbol;
};

// Runs the attempts on the object's `image`, the framed raster, restoring it from a pristine copy
// before every attempt after the first. On kRead the object still holds what the reading pass
// found (corners, dimensions). Memory exhaustion outside a pass propagates as std::bad_alloc.
ScheduleResult RunAttemptSchedule(PDF417& object, AttemptHost& host);

}  // namespace kelvaro
