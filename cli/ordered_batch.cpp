// Workers take the next file from a shared counter; finished reads wait in their slot until the
// calling thread has emitted everything before them.
#include "cli/ordered_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kelvaro::cli {

void ReadInOrder(const std::vector<std::string>& files, std::size_t jobs,
                 const std::function<PictureRead(const std::string&)>& read,
                 const std::function<void(PictureRead&)>& emit) {
  const std::size_t threads = std::min(jobs, files.size());
  if (threads <= 1) {
    for (const std::string& file : files) {
      PictureRead result = read(file);
      emit(result);
    }
    return;
  }

  std::vector<std::optional<PictureRead>> slots(files.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < files.size(); i = next++) {
        PictureRead result = read(files[i]);
        const std::lock_guard lock(mutex);
        slots[i] = std::move(result);
        ready.notify_all();
      }
    });
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::optional<PictureRead> result;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return slots[i].has_value(); });
      result = std::move(slots[i]);
      slots[i].reset();
    }
    emit(*result);
  }
}

}  // namespace kelvaro::cli
