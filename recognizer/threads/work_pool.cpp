// The shared threads: the attempts that reads wait for first, then new tasks, then the attempts
// begun only in case they are wanted.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "kelvaro/work_pool.h"

namespace kelvaro {

namespace {

constexpr std::size_t kRanks = 4;
constexpr std::size_t kSubmitRank = 2;

}  // namespace

struct WorkPool::State {
  std::mutex mutex;
  std::condition_variable work;
  std::array<std::deque<std::function<void()>>, kRanks> queues;
  bool stopping = false;
  std::size_t count = 0;
  std::once_flag started;
  std::vector<std::thread> threads;

  // On the first task: a read that never wants the pool costs no thread. A thread the system
  // refuses is done without; with none, Submit runs its tasks itself, and a read takes up its
  // own waiting attempts when it comes to them.
  void Start() {
    std::call_once(started, [this] {
      try {
        threads.reserve(count);
        for (std::size_t t = 0; t < count; ++t) threads.emplace_back([this] { Serve(); });
      } catch (const std::exception&) {
      }
    });
  }

  void Serve() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        const auto first = [this] {
          return std::find_if(queues.begin(), queues.end(),
                              [](const auto& queue) { return !queue.empty(); });
        };
        work.wait(lock, [&] { return stopping || first() != queues.end(); });
        if (first() == queues.end()) return;  // stopping, and nothing left
        auto& queue = *first();
        task = std::move(queue.front());
        queue.pop_front();
      }
      try {
        task();
      } catch (...) {
      }
    }
  }
};

WorkPool::WorkPool(std::size_t threads) : state_(std::make_unique<State>()) {
  state_->count = threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->work.notify_all();
  for (std::thread& thread : state_->threads) thread.join();
}

void WorkPool::Submit(std::function<void()> task) {
  state_->Start();
  if (state_->threads.empty()) {
    try {
      task();
    } catch (...) {
    }
    return;
  }
  {
    const std::lock_guard lock(state_->mutex);
    state_->queues[kSubmitRank].push_back(std::move(task));
  }
  state_->work.notify_one();
}

void WorkPool::SubmitRanked(std::function<void()> task, std::size_t rank) {
  state_->Start();
  {
    const std::lock_guard lock(state_->mutex);
    state_->queues[std::min(rank, kRanks - 1)].push_back(std::move(task));
  }
  state_->work.notify_one();
}

bool WorkPool::RunRanked(std::size_t rank) {
  std::function<void()> task;
  {
    const std::lock_guard lock(state_->mutex);
    const auto last =
        state_->queues.begin() + static_cast<std::ptrdiff_t>(std::min(rank + 1, kRanks));
    const auto queue =
        std::find_if(state_->queues.begin(), last, [](const auto& q) { return !q.empty(); });
    if (queue == last) return false;
    task = std::move(queue->front());
    queue->pop_front();
  }
  try {
    task();
  } catch (...) {
  }
  return true;
}

std::size_t WorkPool::ThreadCount() const {
  return state_->threads.size();
}

}  // namespace kelvaro
