// Memory that reads share: each takes its share before it copies the picture and waits while
// other reads hold too much; and what a read of a picture will hold at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include "kelvaro/export.h"

namespace kelvaro {

// The budget of kelvaro-cli when --max-memory does not say otherwise.
inline constexpr std::int64_t kDefaultMemoryBudget = 2LL * 1024 * 1024 * 1024;

class KELVARO_EXPORT MemoryBudget {
 public:
  explicit MemoryBudget(std::int64_t bytes = kDefaultMemoryBudget);
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  std::int64_t Limit() const;
  // Takes `bytes` when they are free and nobody waits for a share; false, taking nothing,
  // otherwise.
  bool TryReserve(std::int64_t bytes);
  // Waits until `bytes` are free, after the shares asked for before, and takes them. False, taking
  // nothing, when they exceed the whole budget, or when `stop` (polled while waiting) says so.
  bool Reserve(std::int64_t bytes, const std::function<bool()>& stop = {});
  void Release(std::int64_t bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The most memory ReadBarcodes holds for a picture of width × height pixels, besides the
// caller's view, when `threads` threads (a pool's and the caller's) may work on it at once.
KELVARO_EXPORT std::int64_t ReadMemoryNeed(std::int32_t width, std::int32_t height,
                                           std::size_t threads);

}  // namespace kelvaro
