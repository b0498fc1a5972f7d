// The reads are tasks of one pool, which their searches share; finished reads wait in their slot
// until the calling thread has emitted everything before them.
#include "cli/ordered_batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace kelvaro::cli {

void ReadInOrder(const std::vector<std::string>& files, std::size_t jobs,
                 const std::function<PictureRead(std::size_t, WorkPool*)>& read,
                 const std::function<void(PictureRead&)>& emit) {
  if (jobs <= 1) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      PictureRead result = read(i, nullptr);
      emit(result);
    }
    return;
  }

  // One picture, or the last few of a batch, leave threads free: its search runs ahead on them.
  WorkPool pool(jobs);
  if (files.size() == 1) {
    PictureRead result = read(0, &pool);
    emit(result);
    return;
  }
  std::vector<std::optional<PictureRead>> slots(files.size());
  std::mutex mutex;
  std::condition_variable ready;
  for (std::size_t i = 0; i < files.size(); ++i) {
    pool.Submit([&, i] {
      PictureRead result;
      try {
        result = read(i, &pool);
      } catch (...) {
        result = PictureRead{};
        result.file = files[i];
        result.failure = "could not be read";
      }
      const std::lock_guard lock(mutex);
      slots[i] = std::move(result);
      ready.notify_all();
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
