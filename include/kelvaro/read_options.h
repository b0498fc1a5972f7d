// How a read goes about its search: which routes, how many symbols, how a caller can stop it and
// follow it attempt by attempt.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "kelvaro/attempt_report.h"
#include "kelvaro/document.h"
#include "kelvaro/memory_budget.h"
#include "kelvaro/work_pool.h"

namespace kelvaro {

struct ReadOptions {
  // true: the twenty threshold attempts alone. false: when they all fail, the extended search
  // (turned, mirrored, enlarged and resampled copies, finer scan rows, a local threshold).
  bool exact = false;
  // The most symbols to return from one picture (values below 1 count as 1). Above 1, after the
  // usual reading every region of pattern candidates is read on its own (unless `exact`), and
  // the symbols come back once per payload in reading order: top to bottom, then left to right.
  std::int32_t maxSymbols = 1;
  // Polled before every attempt and every few milliseconds within one; either one answering
  // true ends the read as cancelled, soon after. The callback is called on the calling thread
  // only; the flag is read on the pool's threads too, so it stops their work at once.
  std::function<bool()> cancel;
  const std::atomic<bool>* cancelFlag = nullptr;
  // A read still running this long after the call ends as timed out, soon after (zero or less:
  // no limit). What it ends as then depends on the machine and its load.
  std::chrono::milliseconds timeLimit{0};
  // Called after every attempt, on the calling thread.
  std::function<void(const AttemptReport&)> onAttempt;
  // Called after every attempt of the extended search, on the calling thread.
  std::function<void(const ExtendedAttempt&)> onExtendedAttempt;
  // Called once the read has taken its own copy of the picture, before the first attempt: from
  // then on the view's memory is not read again, so a caller short of memory may let it go.
  std::function<void()> onPictureCopied;
  // What the extended search's budget of work is multiplied by: the search may do about as many
  // passes over a picture-sized raster as the start and stop patterns found in the picture earn,
  // times `effort` (0: none). Work is counted, not time, so a picture ends at the same attempt on
  // every machine and for every pool.
  double effort = 1.0;
  // Called, on the calling thread, when the extended search ends because its budget is spent,
  // with the number of extended attempts it made.
  std::function<void(std::int32_t attempts)> onExtendedBudgetSpent;
  // Threads the extended search may run its attempts ahead on, shared with other reads; the
  // results, the reports and their order stay those of a read without it. Callbacks still come
  // on the calling thread.
  WorkPool* pool = nullptr;
  // Memory the read takes its share of (ReadMemoryNeed) before it copies the picture, waiting
  // while other reads hold too much, shared with them; a picture that alone needs more than the
  // whole budget is not read (kTooLarge). When the share with the pool's threads is not free at
  // once, the read goes without the pool, which changes nothing but its speed.
  MemoryBudget* memoryBudget = nullptr;
  // The day a card's expiry and its holder's age are told for (`Document::expired`, `age`);
  // without it they are left out.
  std::optional<CalendarDate> referenceDate;
};

}  // namespace kelvaro
