// How much the attempts begun ahead on a pool may hold at once, so that the memory of one read
// grows with its picture and not with the pool's threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvaro {

// A recognizer object with its sample block and tables, rounded up.
inline constexpr std::int64_t kObjectBytes = std::int64_t{2} << 20;
// What the attempts begun ahead may hold beside one copy of the picture: with less, the enlarged
// copies of a small picture run one at a time (0038 at --jobs 16: 16 MiB, 0.6 s and 48 MB;
// 64 MiB, 0.35 s and 73 MB).
inline constexpr std::int64_t kAheadBytes = std::int64_t{64} << 20;

// What a group of attempts begun ahead on a copy of `viewPixels` pixels holds: its working copy,
// the bits a one-sided retry keeps of it, its object, and the copy itself when it makes it.
constexpr std::int64_t GroupBytes(std::int64_t viewPixels, bool makesCopy) {
  return 3 * viewPixels * (makesCopy ? 2 : 1) + 3 * viewPixels / 8 + kObjectBytes;
}

class AheadWindow {
 public:
  // Room for one more copy of the picture (`pictureBytes`) and kAheadBytes beside it: a small
  // picture's enlarged copies still run several at once, a large picture's attempts one by one.
  explicit AheadWindow(std::int64_t pictureBytes) : allowance_(pictureBytes + kAheadBytes) {}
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
