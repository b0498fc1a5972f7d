// A pool shared by reads on several threads: every read gives the results, the extended
// attempts and their order that it gives on one thread without a pool; the copies made in bands
// on it; and the pool's tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "kelvaro/work_pool.h"
#include "loader/picture_file.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/threads/task_set.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

// Corpus pictures that only the extended search reads, by way of its different routes, and
// one it searches through without reading.
constexpr const char* kPictures[] = {
    "0007-turned90-long.gif",     // the census's plain turn, its first attempt
    "0058-lighting3-digits.jpg",  // the local threshold
    "0053-persp2-upper.gif",      // the outline resampled upright
    "0098-turned270-upper.gif",   // a quarter turn, sharpened, enlarged
    "0097-noise2-bytes.bmp",      // enlarged three times
    "0085-photo1-mixed.jpg",      // mirrored, enlarged three times
    "0008-photo3-upper.jpg",      // searched, not read
};

struct Loaded {
  std::string name;
  LoadedRaster loaded;
  PictureView view;
};

std::vector<Loaded> LoadPictures() {
  std::vector<Loaded> pictures;
  for (const char* name : kPictures) {
    Loaded picture{name, LoadPictureFile(std::string(KELVARO_CORPUS_DIR) + "/" + name), {}};
    const Raster& raster = picture.loaded.raster;
    picture.view =
        PictureView{raster.pixels.data(), raster.width, raster.height,
                    static_cast<std::ptrdiff_t>(raster.stride), PixelFormat::kBgrBottomUp};
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

struct Traced {
  std::vector<ReadResult> results;
  std::string attempts;                // every extended attempt, a line each
  std::int32_t budgetSpentAfter = -1;  // the attempts the search made when its budget ran out
};

std::string Line(const ExtendedAttempt& a) {
  return std::to_string(a.index) + " " + std::to_string(a.turn) + (a.mirrored ? "m " : " ") +
         std::to_string(a.scale) + (a.rectified ? "r " : " ") + std::to_string(a.threshold) + " " +
         std::string(a.binarizer) + " " + std::to_string(a.rowStep) + " " +
         std::to_string(a.sampleLineCount) + " " + std::to_string(a.passStatus) + " " +
         std::to_string(a.decodeResult) + " " + std::to_string(a.angle) + "\n";
}

// `cancelAfter`: the read is cancelled once that many extended attempts have been reported.
Traced Read(const PictureView& view, WorkPool* pool, std::size_t cancelAfter = 0,
            double effort = 1.0) {
  Traced traced;
  std::size_t reported = 0;
  ReadOptions options;
  options.pool = pool;
  options.effort = effort;
  options.onExtendedBudgetSpent = [&traced](std::int32_t attempts) {
    traced.budgetSpentAfter = attempts;
  };
  options.onExtendedAttempt = [&](const ExtendedAttempt& a) {
    traced.attempts += Line(a);
    ++reported;
  };
  if (cancelAfter > 0) options.cancel = [&] { return reported >= cancelAfter; };
  traced.results = ReadBarcodes(view, options);
  return traced;
}

TEST(SharedPool, ReadsOnFourThreadsGiveWhatOneThreadGivesWithoutIt) {
  const std::vector<Loaded> pictures = LoadPictures();
  std::vector<Traced> expected;
  std::size_t read = 0;
  for (const Loaded& picture : pictures) {
    ASSERT_TRUE(picture.loaded) << picture.name;
    expected.push_back(Read(picture.view, nullptr));
    EXPECT_FALSE(expected.back().attempts.empty()) << picture.name;
    if (expected.back().results.at(0).status == ReadStatus::kRead) ++read;
  }
  EXPECT_EQ(read, pictures.size() - 1);

  WorkPool pool(4);
  constexpr std::size_t kThreads = 4;
  std::vector<std::vector<Traced>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t k = 0; k < pictures.size(); ++k) {
          got[t].push_back(Read(pictures[(t + k) % pictures.size()].view, &pool));
        }
      });
    }
  }
  for (std::size_t t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      const std::size_t index = (t + k) % pictures.size();
      EXPECT_EQ(got[t][k].results, expected[index].results) << pictures[index].name;
      EXPECT_EQ(got[t][k].attempts, expected[index].attempts) << pictures[index].name;
    }
  }
}

TEST(SharedPool, ACancelledReadStopsWhereItStopsWithoutOne) {
  const std::vector<Loaded> pictures = LoadPictures();
  WorkPool pool(4);
  for (const Loaded& picture : pictures) {
    for (const std::size_t after : {std::size_t{1}, std::size_t{9}}) {
      const Traced alone = Read(picture.view, nullptr, after);
      const Traced pooled = Read(picture.view, &pool, after);
      EXPECT_EQ(pooled.results, alone.results) << picture.name << " after " << after;
      EXPECT_EQ(pooled.attempts, alone.attempts) << picture.name << " after " << after;
    }
  }
}

// The budget counts work, not time: a read ends at the same attempt with and without a pool, a
// smaller effort never ends it later, and the count it reports is that of the attempts made.
TEST(SharedPool, ASpentBudgetEndsTheReadWhereItEndsWithoutAPool) {
  const std::vector<Loaded> pictures = LoadPictures();
  WorkPool pool(4);
  std::size_t spent = 0;
  for (const Loaded& picture : pictures) {
    std::size_t lastAttempts = 0;
    for (const double effort : {0.0, 0.02, 0.1, 0.5}) {
      const Traced alone = Read(picture.view, nullptr, 0, effort);
      const Traced pooled = Read(picture.view, &pool, 0, effort);
      EXPECT_EQ(pooled.results, alone.results) << picture.name << " at " << effort;
      EXPECT_EQ(pooled.attempts, alone.attempts) << picture.name << " at " << effort;
      EXPECT_EQ(pooled.budgetSpentAfter, alone.budgetSpentAfter) << picture.name;
      const auto attempts =
          static_cast<std::size_t>(std::count(alone.attempts.begin(), alone.attempts.end(), '\n'));
      EXPECT_GE(attempts, lastAttempts) << picture.name << " at " << effort;
      lastAttempts = attempts;
      if (alone.budgetSpentAfter < 0) continue;
      ++spent;
      EXPECT_EQ(static_cast<std::size_t>(alone.budgetSpentAfter), attempts) << picture.name;
      EXPECT_EQ(alone.results.at(0).status, ReadStatus::kNotFound) << picture.name;
    }
  }
  // Every picture here needs the search: without effort none is read by it.
  EXPECT_GE(spent, pictures.size());
}

// The copies the search makes, made in bands of rows on a pool, byte for byte as made whole.
TEST(SharedPool, CopiesMadeInBandsAreTheCopiesMadeWhole) {
  std::mt19937 random(5);
  Raster raster = testing::SolidRaster(213, 401, 0, 0, 0);
  for (std::uint8_t& byte : raster.pixels) byte = static_cast<std::uint8_t>(random());
  ImageBuffer source = testing::OwnedImageBuffer(raster);
  const ReleaseOnExit releaseSource{source};
  Homography tilt{};
  ASSERT_TRUE(HomographyBetween({RealPoint{0, 0}, {300, 0}, {300, 500}, {0, 500}},
                                {RealPoint{10, 5}, {200, 30}, {190, 390}, {3, 370}}, tilt));
  struct Case {
    const char* name;
    std::function<ImageBuffer(WorkPool*)> make;
  };
  const std::vector<Case> cases = {
      {"enlarged twice",
       [&](WorkPool* p) {
         return TransformedCopy(source, {0, false, 2}, p);
       }},
      {"turned, mirrored, enlarged three times",
       [&](WorkPool* p) {
         return TransformedCopy(source, {90, true, 3}, p);
       }},
      {"sharpened, radius 1", [&](WorkPool* p) { return SharpenedCopy(source, 1, p); }},
      {"sharpened, radius 2", [&](WorkPool* p) { return SharpenedCopy(source, 2, p); }},
      {"sharpened, radius 4", [&](WorkPool* p) { return SharpenedCopy(source, 4, p); }},
      {"resampled", [&](WorkPool* p) { return RectifiedCopy(source, tilt, 300, 500, p); }},
  };
  WorkPool pool(3);
  for (const Case& c : cases) {
    ImageBuffer whole = c.make(nullptr);
    ImageBuffer banded = c.make(&pool);
    const ReleaseOnExit releaseWhole{whole};
    const ReleaseOnExit releaseBanded{banded};
    ASSERT_EQ(banded.height, whole.height) << c.name;
    ASSERT_EQ(banded.stride, whole.stride) << c.name;
    const auto bytes =
        static_cast<std::size_t>(whole.stride) * static_cast<std::size_t>(whole.height);
    EXPECT_EQ(std::memcmp(banded.pixels, whole.pixels, bytes), 0) << c.name;
  }
}

TEST(TaskSet, EveryTaskRunsOnceWithOrWithoutAPool) {
  WorkPool pool(3);
  for (WorkPool* use : {static_cast<WorkPool*>(nullptr), &pool}) {
    std::vector<std::atomic<int>> runs(40);
    {
      TaskSet tasks(use);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto urgency = i % 3 == 0   ? TaskSet::Urgency::kSpare
                             : i % 3 == 1 ? TaskSet::Urgency::kNow
                                          : TaskSet::Urgency::kFirst;
        tasks.Add([&runs, i] { ++runs[i]; }, urgency);
      }
      for (std::size_t i = 0; i < runs.size(); i += 2) tasks.Promote(i);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        tasks.Wait(i);
        EXPECT_EQ(runs[i], 1) << i;
      }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
  }
}

TEST(TaskSet, AnAbandonedTaskNeverRuns) {
  std::atomic<int> ran{0};
  {
    WorkPool pool(1);
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
    // The pool's one thread is held, so nothing of the set below begins on it.
    pool.Submit([&] {
      held = true;
      while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    {
      TaskSet tasks(&pool);
      tasks.Add([&] { ++ran; });
      tasks.Add([&] { ran += 10; });
      tasks.Wait(0);  // not begun: runs here
      EXPECT_EQ(ran, 1);
      tasks.Abandon();
    }
    release = true;
  }  // the pool runs its queue, the abandoned task's ticket too, before it joins
  EXPECT_EQ(ran, 1);
}

TEST(TaskSet, ItsEndWaitsForATaskRunningOnThePool) {
  WorkPool pool(1);
  std::atomic<bool> begun{false};
  std::atomic<bool> finished{false};
  {
    TaskSet tasks(&pool);
    tasks.Add([&] {
      begun = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
    while (!begun) std::this_thread::yield();
  }
  EXPECT_TRUE(finished);
}

TEST(WorkPool, TheDestructorRunsWhatWasSubmitted) {
  std::atomic<int> ran{0};
  {
    WorkPool pool(2);
    for (int i = 0; i < 100; ++i) pool.Submit([&ran] { ++ran; });
  }
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace kelvaro
