// Stopping a read early: every long operation answers a raised stop, a read ends as cancelled or
// timed out and never with what a stopped pass had read, and a stop never raised changes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/image/local_binarize.h"
#include "recognizer/image/outline_rectify.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/image/sharpen.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/threads/read_stop.h"
#include "tests/support/fake_rows.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using namespace std::chrono_literals;

PictureView ViewOf(const Raster& raster) {
  return PictureView{raster.pixels.data(), raster.width, raster.height, raster.stride,
                     PixelFormat::kBgrBottomUp};
}

// A symbol turned a quarter: read only by the extended search, after many polls.
Raster Sideways(const std::string& data) {
  testing::SymbolRequest request;
  request.data = testing::Bytes(data);
  request.columns = 4;
  request.securityLevel = 2;
  const Raster upright =
      testing::DrawSymbol(testing::EncodePdf417(request), testing::DrawRequest{2, 6, 20});
  Raster turned = testing::SolidRaster(upright.height, upright.width, 255, 255, 255);
  for (std::int32_t y = 0; y < turned.height; ++y) {
    for (std::int32_t x = 0; x < turned.width; ++x) {
      const std::size_t from =
          static_cast<std::size_t>(x) * static_cast<std::size_t>(upright.stride) +
          3 * static_cast<std::size_t>(y);
      std::memcpy(turned.pixels.data() +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(turned.stride) +
                      3 * static_cast<std::size_t>(x),
                  upright.pixels.data() + from, 3);
    }
  }
  return turned;
}

// The rows tiled over 17 megapixels, which take seconds to read as none.
const Raster& FakeRows() {
  static const Raster picture = testing::FakeRowsPicture(testing::FakeRowsLayout{});
  return picture;
}

// Fewer of them, which every route still reads as none: `tiles` blocks across and down.
Raster FewFakeRows(std::int32_t tiles) {
  testing::FakeRowsLayout layout;
  layout.width = 344 * tiles;
  layout.height = 194 * tiles;
  return testing::FakeRowsPicture(layout);
}

TEST(ReadStop, KeepsTheFirstReasonAndAsksTheCallbackOnlyOnItsOwnThread) {
  std::atomic<bool> flag{false};
  std::atomic<int> asked{0};
  bool answer = false;
  ReadStop stop(
      [&] {
        ++asked;
        return answer;
      },
      &flag);
  std::thread([&] { EXPECT_EQ(stop.Poll(), StopReason::kNone); }).join();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(stop.Poll(), StopReason::kNone);
  EXPECT_EQ(asked, 1);
  answer = true;
  EXPECT_EQ(stop.Poll(), StopReason::kCancelled);
  // Seen from the other threads once the maker has seen it, and kept when the answer changes.
  answer = false;
  std::thread([&] { EXPECT_EQ(stop.Poll(), StopReason::kCancelled); }).join();
  EXPECT_THROW(stop.Check(), ReadStopped);

  ReadStop late({}, &flag, ReadStop::Clock::now() - 1ms);
  EXPECT_EQ(late.Poll(), StopReason::kTimedOut);
  flag = true;
  EXPECT_EQ(late.Poll(), StopReason::kTimedOut);

  ReadStop raised({}, &flag, ReadStop::Clock::now() - 1ms);
  std::thread([&] { EXPECT_EQ(raised.Poll(), StopReason::kCancelled); }).join();
  EXPECT_EQ(ReadStop().Poll(), StopReason::kNone);
}

// A raised stop ends every pass, copy and probe of a large raster with ReadStopped and nothing
// left allocated (the sanitizer builds would tell); an unraised one lets each run to its end.
TEST(ReadStop, EveryLongOperationAnswersARaisedStop) {
  const Raster raster = FewFakeRows(4);
  ImageBuffer source = testing::OwnedImageBuffer(raster);
  const ReleaseOnExit releaseSource{source};
  WorkPool pool(2);
  const std::array<RealPoint, 4> corners{RealPoint{0, 0}, RealPoint{800, 0}, RealPoint{800, 600},
                                         RealPoint{0, 600}};
  Homography map{};
  ASSERT_TRUE(HomographyBetween(corners, corners, map));
  using Operation = std::function<void(const ReadStop*)>;
  const auto released = [](ImageBuffer buffer) { ReleaseImageBuffer(buffer); };
  struct Case {
    const char* name;
    Operation run;
  };
  const std::vector<Case> cases = {
      {"framing",
       [&](const ReadStop* stop) {
         std::uint64_t sum = 0;
         released(FramePicture(ViewOf(raster), sum, stop));
       }},
      {"plain copy",
       [&](const ReadStop* stop) {
         ImageBuffer copy{};
         CopyImageBuffer(source, copy, stop);
         released(copy);
       }},
      {"half turn",
       [&](const ReadStop* stop) {
         released(TransformedCopy(source, RasterTransform{180}, nullptr, stop));
       }},
      {"enlargement on the pool",
       [&](const ReadStop* stop) {
         released(TransformedCopy(source, RasterTransform{0, false, 2}, &pool, stop));
       }},
      {"sharpening",
       [&](const ReadStop* stop) { released(SharpenedCopy(source, 2, &pool, stop)); }},
      {"resampling",
       [&](const ReadStop* stop) { released(RectifiedCopy(source, map, 800, 600, &pool, stop)); }},
      {"rotation", [&](const ReadStop* stop) { released(RotatedCopy(source, 20.0, stop)); }},
      {"local threshold",
       [&](const ReadStop* stop) {
         ImageBuffer copy = TransformedCopy(source, RasterTransform{});
         const ReleaseOnExit release{copy};
         LocalBinarize(copy, 20, 8, stop);
       }},
      {"census", [&](const ReadStop* stop) { TakePatternCensus(source, 128, stop); }},
      {"tilt probe", [&](const ReadStop* stop) { EstimateTilt(source, stop); }},
      {"recognition pass",
       [&](const ReadStop* stop) {
         PDF417 object;
         CopyImageBuffer(source, object.image);
         const ReleaseOnExit release{object.image};
         object.stop = StopMeter(stop);
         SetThreshold(object, 128);
         RecognitionPass(object, 20, 15);
       }},
  };
  const std::atomic<bool> up{true};
  const ReadStop raised({}, &up);
  const ReadStop never;
  for (const Case& c : cases) {
    EXPECT_THROW(c.run(&raised), ReadStopped) << c.name;
    EXPECT_NO_THROW(c.run(&never)) << c.name;
  }
}

TEST(ReadStop, ATimeLimitEndsTheFakeRowsAsTimedOut) {
  const PictureView view = ViewOf(FakeRows());
  WorkPool pool(2);
  for (WorkPool* used : {static_cast<WorkPool*>(nullptr), &pool}) {
    ReadOptions options;
    options.timeLimit = 300ms;
    options.pool = used;
    const std::vector<ReadResult> results = ReadBarcodes(view, options);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ReadStatus::kTimedOut) << (used != nullptr ? "pool" : "alone");
    EXPECT_TRUE(results[0].payload.empty());
  }
}

TEST(ReadStop, ACancelDuringTheReadOfALargePictureEndsItCancelled) {
  const PictureView view = ViewOf(FakeRows());
  WorkPool pool(2);
  for (WorkPool* used : {static_cast<WorkPool*>(nullptr), &pool}) {
    SCOPED_TRACE(used != nullptr ? "pool" : "alone");
    // The flag from another thread, once the read has begun its attempts.
    std::atomic<bool> flag{false};
    std::latch begun(1);
    std::thread raiser([&] {
      begun.wait();
      flag = true;
    });
    ReadOptions options;
    options.pool = used;
    options.cancelFlag = &flag;
    bool counted = false;
    options.onAttempt = [&](const AttemptReport&) {
      if (!counted) begun.count_down();
      counted = true;
    };
    const std::vector<ReadResult> flagged = ReadBarcodes(view, options);
    raiser.join();
    ASSERT_EQ(flagged.size(), 1u);
    EXPECT_EQ(flagged[0].status, ReadStatus::kCancelled);

    // The callback within the first attempt: polled inside the pass, not only between attempts.
    options.cancelFlag = nullptr;
    options.onAttempt = nullptr;
    std::size_t attempts = 0;
    options.onAttempt = [&](const AttemptReport&) { ++attempts; };
    bool copied = false;
    options.onPictureCopied = [&] { copied = true; };
    int polls = 0;
    options.cancel = [&] { return copied && ++polls > 2; };
    const std::vector<ReadResult> asked = ReadBarcodes(view, options);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].status, ReadStatus::kCancelled);
    EXPECT_EQ(attempts, 0u);
  }
}

// Stopped at each of its polls in turn, a read that reads ends cancelled, never with a result a
// stopped pass left; stopped at none, it reads.
TEST(ReadStop, AStoppedReadEndsCancelledAtEveryPoll) {
  const Raster picture = Sideways("STOPPED ANYWHERE 0123456789");
  const PictureView view = ViewOf(picture);
  int polls = 0;
  ReadOptions options;
  options.cancel = [&] {
    ++polls;
    return false;
  };
  const std::vector<ReadResult> whole = ReadBarcodes(view, options);
  ASSERT_EQ(whole.at(0).status, ReadStatus::kRead);
  ASSERT_GE(whole[0].extendedAttempt, 0);
  const int total = polls;
  ASSERT_GT(total, 20);
  std::vector<int> stops;
  for (int at = 1; at < total; at += std::max(1, total / 60)) stops.push_back(at);
  stops.push_back(total);
  stops.push_back(total + 1);
  for (const int at : stops) {
    polls = 0;
    options.cancel = [&] { return ++polls >= at; };
    const std::vector<ReadResult> results = ReadBarcodes(view, options);
    ASSERT_EQ(results.size(), 1u) << at;
    if (at <= total) {
      EXPECT_EQ(results[0].status, ReadStatus::kCancelled) << "poll " << at << " of " << total;
    } else {
      EXPECT_EQ(results[0], whole[0]);
    }
  }
}

// A limit far off (or beyond the clock's range) and a cancel never raised: the results and every
// report as without them, on the calling thread alone and on a pool.
TEST(ReadStop, AStopNeverRaisedChangesNothing) {
  const Raster sideways = Sideways("UNCHANGED 0123456789 kelvaro");
  const Raster fake = FewFakeRows(1);
  WorkPool pool(2);
  for (const Raster* picture : {&sideways, &fake}) {
    for (WorkPool* used : {static_cast<WorkPool*>(nullptr), &pool}) {
      std::vector<std::string> reports[3];
      std::vector<ReadResult> results[3];
      for (int limited = 0; limited < 3; ++limited) {
        ReadOptions options;
        options.pool = used;
        options.onAttempt = [&](const AttemptReport& r) {
          reports[limited].push_back(std::to_string(r.attempt) + " " +
                                     std::to_string(r.passStatus));
        };
        options.onExtendedAttempt = [&](const ExtendedAttempt& r) {
          reports[limited].push_back(std::to_string(r.index) + " " + std::to_string(r.passStatus) +
                                     " " + std::to_string(r.decodeResult));
        };
        if (limited > 0) {
          options.timeLimit =
              limited == 1 ? std::chrono::hours(1) : std::chrono::milliseconds::max();
          options.cancel = [] { return false; };
        }
        results[limited] = ReadBarcodes(ViewOf(*picture), options);
      }
      EXPECT_GT(reports[0].size(), 20u);  // the extended search ran
      for (int limited = 1; limited < 3; ++limited) {
        EXPECT_EQ(results[limited], results[0]) << limited;
        EXPECT_EQ(reports[limited], reports[0]) << limited;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
