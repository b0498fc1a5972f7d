// The shares are granted first come, first served, so that a large picture is not passed over
// for ever by small ones; the estimate of a read is calibrated on measured peaks.
#include "kelvaro/memory_budget.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "recognizer/image/frame_picture.h"

namespace kelvaro {

struct MemoryBudget::State {
  std::int64_t limit = 0;
  std::int64_t held = 0;
  std::uint64_t nextTicket = 0;  // handed to each wait as it begins
  std::uint64_t serving = 0;     // the ticket whose wait is answered next
  std::mutex mutex;
  std::condition_variable changed;
};

MemoryBudget::MemoryBudget(std::int64_t bytes) : state_(std::make_unique<State>()) {
  state_->limit = bytes > 0 ? bytes : 0;
}

MemoryBudget::~MemoryBudget() = default;

std::int64_t MemoryBudget::Limit() const {
  return state_->limit;
}

bool MemoryBudget::TryReserve(std::int64_t bytes) {
  const std::lock_guard lock(state_->mutex);
  if (bytes < 0 || state_->serving != state_->nextTicket || bytes > state_->limit - state_->held) {
    return false;
  }
  state_->held += bytes;
  return true;
}

bool MemoryBudget::Reserve(std::int64_t bytes, const std::function<bool()>& stop) {
  if (bytes < 0 || bytes > state_->limit) return false;
  std::unique_lock lock(state_->mutex);
  const std::uint64_t ticket = state_->nextTicket++;
  const auto fits = [&] {
    return state_->serving == ticket && bytes <= state_->limit - state_->held;
  };
  bool granted = true;
  if (stop) {
    while (!fits()) {
      state_->changed.wait_for(lock, std::chrono::milliseconds(20));
      if (!fits() && stop()) {
        granted = false;
        break;
      }
    }
  } else {
    state_->changed.wait(lock, fits);
  }
  // A wait given up still takes its turn, so that the waits after it move on.
  if (granted) {
    state_->held += bytes;
    ++state_->serving;
  } else if (state_->serving == ticket) {
    ++state_->serving;
  } else {
    state_->changed.wait(lock, [&] { return state_->serving == ticket; });
    ++state_->serving;
  }
  lock.unlock();
  state_->changed.notify_all();
  return granted;
}

void MemoryBudget::Release(std::int64_t bytes) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->held -= bytes;
  }
  state_->changed.notify_all();
}

// Peaks measured with /usr/bin/time -v on the terminal tool (noise and photos from 0.4 to 64
// megapixels, 1 to 16 threads) stay below this: the framed raster and its grey plane (4 bytes a
// framed pixel), the attempts of one thread (its turned, enlarged and sharpened copies, each up
// to 24 megapixels, and their working copies: 16 bytes a framed pixel and 64 MiB), and beside
// them what the attempts begun ahead on the other threads may hold together, whatever their
// number (one more copy of the picture and 64 MiB, and one group beyond that: 32 bytes a framed
// pixel and 128 MiB), with 4 MiB for each thread's recognizer object and stack. Measured at 16
// threads against 1: 53 MB more for 0038-photo3-long.jpg, 28 to 42 MB for smaller photos, none
// for 49 megapixels of noise.
std::int64_t ReadMemoryNeed(std::int32_t width, std::int32_t height, std::size_t threads) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  const std::int64_t framedWidth = std::int64_t{width} + 2 * kFrameBorder;
  const std::int64_t framedHeight = std::int64_t{height} + 2 * kFrameBorder;
  const std::int64_t framed = framedWidth * framedHeight;
  // Far beyond any machine's memory: saturate rather than overflow.
  if (framed > (std::int64_t{1} << 48) || threads > 65536) {
    return std::numeric_limits<std::int64_t>::max();
  }
  const std::int64_t helpers = threads > 1 ? static_cast<std::int64_t>(threads) - 1 : 0;
  const std::int64_t ahead = helpers > 0 ? 128 * kMiB + 32 * framed + helpers * 4 * kMiB : 0;
  return 16 * kMiB + 4 * framed + 4 * (framedWidth + framedHeight) + (64 * kMiB + 16 * framed) +
         ahead;
}

}  // namespace kelvaro
