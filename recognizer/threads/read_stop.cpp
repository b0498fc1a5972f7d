// The poll: the latched reason first, then the flag, the callback on its own thread, the clock.
#include "recognizer/threads/read_stop.h"

#include <utility>

namespace kelvaro {

ReadStop::ReadStop(std::function<bool()> cancel, const std::atomic<bool>* flag,
                   Clock::time_point deadline)
    : cancel_(std::move(cancel)),
      flag_(flag),
      deadline_(deadline),
      maker_(std::this_thread::get_id()) {}

StopReason ReadStop::Poll() const {
  StopReason reason = reason_.load(std::memory_order_relaxed);
  if (reason != StopReason::kNone) return reason;
  if ((flag_ != nullptr && flag_->load(std::memory_order_relaxed)) ||
      (cancel_ && std::this_thread::get_id() == maker_ && cancel_())) {
    reason = StopReason::kCancelled;
  } else if (deadline_ != kNoDeadline && Clock::now() >= deadline_) {
    reason = StopReason::kTimedOut;
  } else {
    return StopReason::kNone;
  }
  // The first reason seen is the one the read ends with.
  StopReason none = StopReason::kNone;
  if (!reason_.compare_exchange_strong(none, reason)) return none;
  return reason;
}

void ReadStop::Check() const {
  const StopReason reason = Poll();
  if (reason != StopReason::kNone) throw ReadStopped{reason};
}

}  // namespace kelvaro
