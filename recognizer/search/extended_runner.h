// The extended search's runner: groups of attempts begun ahead on the pool within the look-ahead
// window, taken up in the search's order, numbered, reported and counted against the budget.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/extended_attempt.h"
#include "recognizer/search/extended_plan.h"
#include "recognizer/search/extended_search.h"
#include "recognizer/search/look_ahead.h"
#include "recognizer/search/turn_probe.h"
#include "recognizer/threads/task_set.h"

namespace kelvaro {

// What the search on one raster has learnt, in its order, on the owner's thread.
struct SearchBooks {
  std::int32_t index = 0;  // the next attempt's number
  // Per orientation: some attempt outlined a symbol.
  std::array<bool, kSearchTurns.size()> outlined{};
  OutlinedAttempts outlinedAttempts;
  std::array<bool, kSearchTurns.size()> done{};  // tried unmirrored already
  // The first outline of the current orientation on its plain copy, which the resampling takes.
  bool outlineFound = false;
  std::array<PixelPoint, 8> outline{};
  bool stopped = false;  // cancelled
  ExtendedOutcome outcome;
};

struct Slot {
  Group group;
  bool launched = false;  // begun on the pool
  bool ranHere = false;   // not begun on the pool in time: run by the owner when it came to it
  std::size_t task = 0;
  std::vector<AttemptRecord> attempts;  // run on the pool
  std::exception_ptr error;
};
using Batch = std::vector<std::unique_ptr<Slot>>;

Batch ToBatch(std::vector<Group> groups);

// The groups of one orientation. The batches given to it must outlive it: its tasks hold them.
class GroupRunner {
 public:
  // Without `hooks.pool` each group runs here, in `object`, when it is taken up.
  GroupRunner(const AttemptContext& context, ExtendedHooks& hooks, SearchBooks& books,
              PDF417& object, const ImageBuffer& pristine);
  // The groups still running on the pool are abandoned and waited for.
  ~GroupRunner() { abandoned_ = true; }
  GroupRunner(const GroupRunner&) = delete;
  GroupRunner& operator=(const GroupRunner&) = delete;

  bool HasPool() const { return tasks_.has_value(); }
  // With a pool, the batch's groups begin on it in order, each in an object of its own, as many
  // as the window holds, and keep their attempts for Settle.
  void Launch(Batch& batch, TaskSet::Urgency urgency);
  // The batch's attempts in order: run here one by one, or taken from their groups as they
  // finished on the pool. True once one reads; stops too when cancelled (`books.stopped`).
  // `settled`: after each group taken up; `first` to `last`: the groups of the batch taken up.
  bool Settle(Batch& batch, const std::function<void()>& settled = {}, std::size_t first = 0,
              std::size_t last = SIZE_MAX);

 private:
  // Before an attempt, on the owner's thread: the cancellation polled, the progress told.
  bool Admit();
  // After an attempt, in the search's order: numbered, its outline noted, reported; true when
  // it read.
  bool Account(AttemptRecord& record, std::size_t orientation);

  const AttemptContext& context_;
  ExtendedHooks& hooks_;
  SearchBooks& books_;
  PDF417& object_;
  const ImageBuffer& pristine_;
  // Set when the groups begun on the pool are no longer wanted; polled between their attempts.
  std::atomic<bool> abandoned_{false};
  // Declared before the tasks, which free their share of it as they end.
  AheadWindow window_;
  std::optional<TaskSet> tasks_;
};

}  // namespace kelvaro
