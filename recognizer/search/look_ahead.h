// How much the attempts begun ahead on a pool may hold at once, so that the memory of one read
// grows with its picture and not with the pool's threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvaro {

// A recognizer object with its sample block and tables, rounded up.
inline constexpr std::int64_t kObjectBytes = std::int64_t{2} << 20;

class AheadWindow {
 public:
  // Room for one more copy of the picture (`pictureBytes`) and 64 MiB beside it: a small
  // picture's enlarged copies still run several at once, a large picture's attempts one by one.
  explicit AheadWindow(std::int64_t pictureBytes)
      : allowance_(pictureBytes + (std::int64_t{64} << 20)) {}
  // On the owner's thread: true when a task holding `bytes` may begin ahead now. One always may
  // while nothing is held, however large.
  bool TryHold(std::int64_t bytes) {
    const std::int64_t held = held_.load();
    if (held > 0 && held + bytes > allowance_) return false;
    held_ += bytes;
    return true;
  }
  // On any thread, when the task that held `bytes` has let them go.
  void Free(std::int64_t bytes) { held_ -= bytes; }

 private:
  std::int64_t allowance_;
  std::atomic<std::int64_t> held_{0};
};

}  // namespace kelvaro
