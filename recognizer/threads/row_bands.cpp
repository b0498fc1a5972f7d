// Bands of at least kMinBandRows rows, a few per thread so that an uneven thread evens out.
#include "recognizer/threads/row_bands.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "recognizer/threads/task_set.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kMinBandRows = 64;
constexpr std::size_t kBandsPerThread = 2;

}  // namespace

void ForRowBands(WorkPool* pool, std::int32_t rows,
                 const std::function<void(std::int32_t first, std::int32_t end)>& work) {
  if (rows <= 0) return;
  const std::size_t threads = pool == nullptr ? 1 : pool->ThreadCount() + 1;
  const auto wanted = static_cast<std::int32_t>(threads * kBandsPerThread);
  const std::int32_t bands = std::clamp(rows / kMinBandRows, 1, wanted);
  if (pool == nullptr || bands == 1) {
    work(0, rows);
    return;
  }
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
  TaskSet tasks(pool);
  for (std::int32_t b = 0; b < bands; ++b) {
    const std::int32_t first =
        static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * b / bands);
    const std::int32_t end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * (b + 1) / bands);
    tasks.Add(
        [&work, &errors, b, first, end] {
          try {
            work(first, end);
          } catch (...) {
            errors[static_cast<std::size_t>(b)] = std::current_exception();
          }
        },
        TaskSet::Urgency::kFirst);
  }
  // Without taking up other work meanwhile: the caller may be making a copy that that work waits
  // for.
  for (std::int32_t b = 0; b < bands; ++b) tasks.Wait(static_cast<std::size_t>(b), false);
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace kelvaro
