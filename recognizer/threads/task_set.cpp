// Each task is claimed once, by a pool thread or by its owner; the pool's queue holds only a
// claim ticket, so an abandoned task costs nothing when its turn comes.
#include "recognizer/threads/task_set.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelvaro {

namespace {

enum : int { kWaiting, kRunning, kDone };

constexpr std::chrono::milliseconds kStopPollInterval{5};

// The pool's queues: 0 and 1 before its new tasks (2), 3 after them.
std::size_t RankOf(TaskSet::Urgency urgency) {
  switch (urgency) {
    case TaskSet::Urgency::kFirst:
      return 0;
    case TaskSet::Urgency::kNow:
      return 1;
    case TaskSet::Urgency::kSpare:
      break;
  }
  return 3;
}

}  // namespace

struct TaskSet::Entry {
  std::function<void()> run;
  std::atomic<int> state{kWaiting};
};

struct TaskSet::Shared {
  std::mutex mutex;
  std::condition_variable done;
};

namespace {

// Runs the entry when this caller is the one to claim it.
template <typename Entry, typename Shared>
void Claim(Entry& entry, Shared& shared) {
  int waiting = kWaiting;
  if (!entry.state.compare_exchange_strong(waiting, kRunning)) return;
  const auto finish = [&entry, &shared] {
    entry.run = nullptr;
    {
      const std::lock_guard lock(shared.mutex);
      entry.state = kDone;
    }
    shared.done.notify_all();
  };
  try {
    entry.run();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace

TaskSet::TaskSet(WorkPool* pool) : pool_(pool), shared_(std::make_shared<Shared>()) {}

TaskSet::~TaskSet() {
  Abandon();
  std::unique_lock lock(shared_->mutex);
  for (const auto& entry : entries_) {
    shared_->done.wait(lock, [&entry] { return entry->state != kRunning; });
  }
}

std::size_t TaskSet::Add(std::function<void()> task, Urgency urgency) {
  auto entry = std::make_shared<Entry>();
  entry->run = std::move(task);
  entries_.push_back(entry);
  if (pool_ != nullptr) {
    pool_->SubmitRanked([entry, shared = shared_] { Claim(*entry, *shared); }, RankOf(urgency));
  }
  return entries_.size() - 1;
}

void TaskSet::Promote(std::size_t task) {
  const std::shared_ptr<Entry>& entry = entries_.at(task);
  // A second ticket: whichever comes first claims the task, the other finds it taken.
  if (pool_ != nullptr && entry->state == kWaiting) {
    pool_->SubmitRanked([entry, shared = shared_] { Claim(*entry, *shared); },
                        RankOf(Urgency::kNow));
  }
}

void TaskSet::Wait(std::size_t task, bool help, const ReadStop* stop) {
  Entry& entry = *entries_.at(task);
  Claim(entry, *shared_);
  // Begun elsewhere: meanwhile the owner, itself often one of the pool's threads, takes up the
  // attempts that reads wait for (never a new read, which could hold it far longer).
  while (help && pool_ != nullptr && entry.state != kDone &&
         pool_->RunRanked(RankOf(Urgency::kNow))) {
  }
  std::unique_lock lock(shared_->mutex);
  const auto done = [&entry] { return entry.state == kDone; };
  if (stop == nullptr) {
    shared_->done.wait(lock, done);
    return;
  }
  // The stop only latched here: the task still has to end before its results may go.
  while (!shared_->done.wait_for(lock, kStopPollInterval, done)) {
    lock.unlock();
    stop->Stopped();
    lock.lock();
  }
}

void TaskSet::Abandon() {
  for (const auto& entry : entries_) {
    int waiting = kWaiting;
    // Claimed for nobody: marked done without running.
    if (entry->state.compare_exchange_strong(waiting, kRunning)) {
      entry->run = nullptr;
      const std::lock_guard lock(shared_->mutex);
      entry->state = kDone;
    }
  }
}

}  // namespace kelvaro
