// The memory budget reads share: shares granted in the order asked, none beyond the whole, and
// a read that takes its share, reads without the pool when only its own share is free, and is
// refused when it alone needs more than the whole budget.
#include "kelvaro/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

TEST(MemoryBudget, SharesAreGrantedInTheOrderAskedAndNeverBeyondTheWhole) {
  MemoryBudget budget(100);
  EXPECT_FALSE(budget.Reserve(101));  // could never fit: refused at once
  ASSERT_TRUE(budget.Reserve(60));
  std::atomic<int> granted{0};
  std::atomic<int> firstGranted{0};
  std::thread large([&] {
    ASSERT_TRUE(budget.Reserve(90));
    int none = 0;
    firstGranted.compare_exchange_strong(none, 90);
    ++granted;
  });
  // Someone waits once a share that is free is refused to a caller who would not wait.
  while (budget.TryReserve(10)) budget.Release(10);
  std::thread small([&] {
    ASSERT_TRUE(budget.Reserve(30));  // free now, but asked after the large share
    int none = 0;
    firstGranted.compare_exchange_strong(none, 30);
    ++granted;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(granted.load(), 0);
  budget.Release(60);
  large.join();
  EXPECT_EQ(firstGranted.load(), 90);
  budget.Release(90);
  small.join();
  EXPECT_EQ(granted.load(), 2);
  budget.Release(30);
  EXPECT_TRUE(budget.TryReserve(100));  // everything came back
}

TEST(MemoryBudget, AWaitThatIsStoppedTakesNothingAndLetsTheNextOneOn) {
  MemoryBudget budget(100);
  ASSERT_TRUE(budget.Reserve(100));
  std::atomic<bool> stop{false};
  std::atomic<bool> stoppedResult{true};
  std::thread stopped([&] { stoppedResult = budget.Reserve(50, [&] { return stop.load(); }); });
  while (budget.TryReserve(0)) {
  }
  std::atomic<bool> next{false};
  std::thread after([&] { next = budget.Reserve(20); });
  stop = true;
  stopped.join();
  EXPECT_FALSE(stoppedResult.load());
  budget.Release(100);
  after.join();
  EXPECT_TRUE(next.load());
  EXPECT_TRUE(budget.TryReserve(80));
}

// The framed size decides: a strip of one pixel's width needs far more than a square of as many
// pixels, and every further thread adds to the need.
TEST(ReadMemoryNeed, CountsTheFramedPictureAndEveryThread) {
  EXPECT_GT(ReadMemoryNeed(1, 4000000, 1), 5 * ReadMemoryNeed(2000, 2000, 1) / 2);
  EXPECT_GT(ReadMemoryNeed(2000, 2000, 16), ReadMemoryNeed(2000, 2000, 2));
  EXPECT_GT(ReadMemoryNeed(2000, 2000, 2), ReadMemoryNeed(2000, 2000, 1));
  // The framed raster and its grey plane alone: 4 bytes a framed pixel.
  EXPECT_GT(ReadMemoryNeed(8192, 8192, 1), 4LL * 8212 * 8212);
  // Sizes the view allows but no memory holds saturate rather than overflow.
  EXPECT_EQ(ReadMemoryNeed(0x1fffffff, 0x1fffffff, 1024), INT64_MAX);
}

Raster SymbolPicture() {
  testing::SymbolRequest request;
  request.data = testing::Bytes("Kelvaro memory budget 0123456789");
  request.columns = 4;
  return testing::DrawSymbol(testing::EncodePdf417(request), {3, 9, 16});
}

PictureView ViewOf(const Raster& raster) {
  return {raster.pixels.data(), raster.width, raster.height, raster.stride,
          PixelFormat::kBgrBottomUp};
}

TEST(ReadBarcodes, TakesItsShareAndIsRefusedWhenItAloneNeedsMoreThanTheBudget) {
  const Raster picture = SymbolPicture();
  const PictureView view = ViewOf(picture);
  const std::vector<ReadResult> unbounded = ReadBarcodes(view);
  ASSERT_EQ(unbounded.at(0).status, ReadStatus::kRead);
  const std::int64_t alone = ReadMemoryNeed(picture.width, picture.height, 1);

  WorkPool pool(3);
  struct Case {
    const char* what;
    std::int64_t budget;
    WorkPool* pool;
    ReadStatus status;
  };
  for (const Case& c : {
           Case{"ample", kDefaultMemoryBudget, nullptr, ReadStatus::kRead},
           Case{"ample, with the pool", kDefaultMemoryBudget, &pool, ReadStatus::kRead},
           // The share with the pool's threads does not fit: read on the calling thread alone.
           Case{"its own share only, with the pool", alone, &pool, ReadStatus::kRead},
           Case{"a byte short", alone - 1, nullptr, ReadStatus::kTooLarge},
       }) {
    MemoryBudget budget(c.budget);
    ReadOptions options;
    options.memoryBudget = &budget;
    options.pool = c.pool;
    const std::vector<ReadResult> results = ReadBarcodes(view, options);
    ASSERT_EQ(results.at(0).status, c.status) << c.what;
    if (c.status == ReadStatus::kRead) {
      EXPECT_EQ(results.at(0).payload, unbounded.at(0).payload) << c.what;
      EXPECT_EQ(results.at(0).attempt, unbounded.at(0).attempt) << c.what;
    }
    EXPECT_TRUE(budget.TryReserve(c.budget)) << c.what << ": the share was not given back";
  }
}

TEST(ReadBarcodes, AReadWaitingForItsShareEndsCancelled) {
  const Raster picture = SymbolPicture();
  const PictureView view = ViewOf(picture);
  MemoryBudget budget(kDefaultMemoryBudget);
  ASSERT_TRUE(budget.Reserve(kDefaultMemoryBudget));  // another read holds all of it
  const std::atomic<bool> cancel{true};
  ReadOptions options;
  options.memoryBudget = &budget;
  options.cancelFlag = &cancel;
  EXPECT_EQ(ReadBarcodes(view, options).at(0).status, ReadStatus::kCancelled);
}

}  // namespace
}  // namespace kelvaro
