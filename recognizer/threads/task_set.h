// Tasks that their owner takes up in order, begun ahead on a pool's threads; a task nobody has
// begun when the owner comes to it runs on the owner's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kelvaro/work_pool.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

class TaskSet {
 public:
  // Without a pool every task runs when it is waited for.
  explicit TaskSet(WorkPool* pool);
  // Abandons what has not begun and waits for what runs elsewhere.
  ~TaskSet();
  TaskSet(const TaskSet&) = delete;
  TaskSet& operator=(const TaskSet&) = delete;

  enum class Urgency : std::uint8_t {
    kFirst,  // wanted before the tasks of every set added kNow, although it came later
    kNow,    // wanted soon: before the pool's new tasks
    kSpare,  // wanted only if the tasks before it fail: after the pool's new tasks
  };
  // The task's number, for Wait.
  std::size_t Add(std::function<void()> task, Urgency urgency = Urgency::kNow);
  // A kSpare task the owner now comes to, queued as kNow when nobody has begun it.
  void Promote(std::size_t task);
  // Returns once the task has run, here if it had not begun. `help`: meanwhile the caller takes up
  // other attempts waiting on the pool; not while it makes something those could wait for.
  // `stop`: polled meanwhile, so that the task running elsewhere sees a cancel only this thread
  // may ask about.
  void Wait(std::size_t task, bool help = true, const ReadStop* stop = nullptr);
  // Tasks not yet begun will not run.
  void Abandon();

 private:
  struct Entry;
  struct Shared;
  WorkPool* pool_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kelvaro
