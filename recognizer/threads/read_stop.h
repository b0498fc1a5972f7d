// When a read must end early: the caller's cancel and a deadline, polled inside the long loops of
// passes, copies and probes; a poll that finds the read stopped unwinds it as ReadStopped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace kelvaro {

enum class StopReason : std::uint8_t { kNone, kCancelled, kTimedOut };

// Thrown by a poll that finds the read stopped. Not a std::exception: the guards that fail one
// attempt on any exception let it through, and the read ends as cancelled or timed out.
struct ReadStopped {
  StopReason reason = StopReason::kCancelled;
};

class ReadStop {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

  // `cancel` is asked only on the thread that makes the stop (a caller's callback need not be
  // thread-safe); `flag` is read on any thread. Either answering true cancels the read.
  ReadStop(std::function<bool()> cancel, const std::atomic<bool>* flag,
           Clock::time_point deadline = kNoDeadline);
  ReadStop() : ReadStop({}, nullptr) {}
  ReadStop(const ReadStop&) = delete;
  ReadStop& operator=(const ReadStop&) = delete;

  // Why the read must end, or kNone; once it must, it stays so. Threads other than the maker's
  // see the cancel callback's answer once the maker has polled it.
  StopReason Poll() const;
  bool Stopped() const { return Poll() != StopReason::kNone; }
  // Throws ReadStopped once the read must end.
  void Check() const;

 private:
  std::function<bool()> cancel_;
  const std::atomic<bool>* flag_;
  Clock::time_point deadline_;
  std::thread::id maker_;
  mutable std::atomic<StopReason> reason_{StopReason::kNone};
};

// Polls a stop (none: the read never stops) once every kPollWork units of work, so that loops
// over short lines and over long ones poll alike: a unit is about one pixel touched.
class StopMeter {
 public:
  static constexpr std::int64_t kPollWork = std::int64_t{1} << 16;
  explicit StopMeter(const ReadStop* stop) : stop_(stop) {}
  const ReadStop* Stop() const { return stop_; }
  void Add(std::int64_t work) {
    budget_ -= work;
    if (budget_ >= 0) return;
    budget_ = kPollWork;
    if (stop_ != nullptr) stop_->Check();
  }

 private:
  const ReadStop* stop_;
  std::int64_t budget_ = kPollWork;
};

inline void CheckStop(const ReadStop* stop) {
  if (stop != nullptr) stop->Check();
}

}  // namespace kelvaro
