// How a read goes about its search: which routes, how many symbols, how a caller can stop it and
// follow it attempt by attempt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "kelvaro/attempt_report.h"
#include "kelvaro/document.h"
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
  // Polled before every attempt; either one answering true ends the read as cancelled.
  std::function<bool()> cancel;
  const std::atomic<bool>* cancelFlag = nullptr;
  // Called after every attempt, on the calling thread.
  std::function<void(const AttemptReport&)> onAttempt;
  // Called after every attempt of the extended search, on the calling thread.
  std::function<void(const ExtendedAttempt&)> onExtendedAttempt;
  // Called once the read has taken its own copy of the picture, before the first attempt: from
  // then on the view's memory is not read again, so a caller short of memory may let it go.
  std::function<void()> onPictureCopied;
  // Threads the extended search may run its attempts ahead on, shared with other reads; the
  // results, the reports and their order stay those of a read without it. Callbacks still come
  // on the calling thread.
  WorkPool* pool = nullptr;
  // The day a card's expiry and its holder's age are told for (`Document::expired`, `age`);
  // without it they are left out.
  std::optional<CalendarDate> referenceDate;
};

}  // namespace kelvaro
