// How soon a read answers its stop on a 49-megapixel picture of fake rows, which keeps the
// attempts, the census and the search busy without reading: from raising the cancel flag to the
// return, and from the time limit to the return. Run on one processor (taskset -c 0) to see
// the latency a loaded machine gives.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "kelvaro/kelvaro.h"
#include "tests/support/fake_rows.h"

namespace kelvaro {
namespace {

using Clock = std::chrono::steady_clock;

const Picture& FortyNineMegapixels() {
  static const Picture picture = [] {
    testing::FakeRowsLayout layout;
    layout.width = 7000;
    layout.height = 7000;
    return testing::FakeRowsPicture(layout);
  }();
  return picture;
}

PictureView ViewOf(const Picture& raster) {
  return PictureView{raster.pixels.data(), raster.width, raster.height, raster.stride,
                     PixelFormat::kBgrBottomUp};
}

// The first argument: milliseconds from the start of the read to the flag, which lands in the
// threshold attempts, the census or the extended search; the second: threads of a pool the
// search runs on (0: none).
void BM_CancelLatency(benchmark::State& state) {
  const PictureView view = ViewOf(FortyNineMegapixels());
  const std::chrono::milliseconds delay(state.range(0));
  std::optional<WorkPool> pool;
  if (state.range(1) > 0) pool.emplace(static_cast<std::size_t>(state.range(1)));
  double worst = 0.0;
  for (auto _ : state) {
    std::atomic<bool> cancel{false};
    ReadOptions options;
    options.cancelFlag = &cancel;
    options.pool = pool ? &*pool : nullptr;
    ReadStatus status = ReadStatus::kRead;
    Clock::time_point returned;
    std::thread reader([&] {
      status = ReadBarcodes(view, options).at(0).status;
      returned = Clock::now();
    });
    std::this_thread::sleep_for(delay);
    const Clock::time_point raised = Clock::now();
    cancel = true;
    reader.join();
    if (status != ReadStatus::kCancelled) {
      state.SkipWithError("the read ended before the flag was raised");
      break;
    }
    const double latency = std::chrono::duration<double>(returned - raised).count();
    worst = std::max(worst, latency);
    state.SetIterationTime(latency);
  }
  state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_CancelLatency)
    ->ArgsProduct({{20, 150, 600, 1200, 1800}, {0, 4}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The argument: the time limit in milliseconds; the time is how long the read ran past it.
void BM_TimeLimitOverrun(benchmark::State& state) {
  const PictureView view = ViewOf(FortyNineMegapixels());
  ReadOptions options;
  options.timeLimit = std::chrono::milliseconds(state.range(0));
  double worst = 0.0;
  for (auto _ : state) {
    const Clock::time_point started = Clock::now();
    const ReadStatus status = ReadBarcodes(view, options).at(0).status;
    const Clock::time_point returned = Clock::now();
    if (status != ReadStatus::kTimedOut) {
      state.SkipWithError("the read ended before its time limit");
      break;
    }
    const double overrun =
        std::chrono::duration<double>(returned - started - options.timeLimit).count();
    worst = std::max(worst, overrun);
    state.SetIterationTime(overrun);
  }
  state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_TimeLimitOverrun)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(1800)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
