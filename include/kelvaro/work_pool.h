// Threads that reads share. Given in ReadOptions::pool, a read's extended search runs its
// attempts ahead on them; results, reports and callbacks stay those of a read on one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "kelvaro/export.h"

namespace kelvaro {

class KELVARO_EXPORT WorkPool {
 public:
  // `threads` 0: one per processor. The threads start with the first task.
  explicit WorkPool(std::size_t threads = 0);
  // Runs what was submitted, then joins the threads.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `task` on one of the threads: after the attempts that reads already begun wait for, so
  // that a batch of reads submitted here finishes the pictures it has started first, but before
  // the attempts they may not need. An exception leaving `task` is dropped.
  void Submit(std::function<void()> task);
  std::size_t ThreadCount() const;

 private:
  friend class TaskSet;
  // Queued by `rank`: 0 before 1, 1 before what Submit gives (2), which goes before 3, the work
  // that may turn out not to be wanted.
  void SubmitRanked(std::function<void()> task, std::size_t rank);
  // Runs the first task queued at `rank` or before, on the calling thread; false when none is.
  bool RunRanked(std::size_t rank);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kelvaro
