#include "recognizer/api/run_recognition.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "recognizer/api/memory_platform.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::SolidRaster;

std::vector<std::int32_t> Schedule(std::int32_t t0) {
  std::vector<std::int32_t> thresholds;
  for (std::int32_t i = 0; i < kRecognitionAttempts; ++i) {
    thresholds.push_back(AttemptThreshold(t0, i));
  }
  return thresholds;
}

TEST(AttemptThreshold, AlternatesAroundTheStartAndClamps) {
  struct Case {
    std::int32_t t0;
    std::vector<std::int32_t> expected;
  };
  for (const Case& c : {
           Case{128, {128, 118, 138, 108, 148, 98, 158, 88, 168, 78,
                      178, 68,  188, 58,  198, 48, 208, 38, 218, 28}},
           Case{255, {235, 235, 235, 235, 235, 225, 235, 215, 235, 205,
                      235, 195, 235, 185, 235, 175, 235, 165, 235, 155}},
           Case{25,
                {25, 20, 35, 20, 45, 20, 55, 20, 65, 20, 75, 20, 85, 20, 95, 20, 105, 20, 115, 20}},
       }) {
    EXPECT_EQ(Schedule(c.t0), c.expected) << "t0 " << c.t0;
  }
}

TEST(RunRecognition, PictureWithoutPixelsIsAPictureError) {
  for (const Raster& picture : {Raster{}, SolidRaster(0, 5, 0, 0, 0), SolidRaster(5, 0, 0, 0, 0)}) {
    MemoryPlatform platform(picture);
    EXPECT_EQ(RunRecognition(platform), kPictureError);
    EXPECT_EQ(platform.progressMarks, 0);
    EXPECT_TRUE(platform.resultLines.empty());
    EXPECT_TRUE(platform.attempts.empty());
  }
}

TEST(RunRecognition, TinyPictureRunsAllTwentyAttemptsAndFails) {
  // 19 × 19 framed is 39 × 39: the row step of 20 exceeds half of it, so every pass refuses.
  const Raster picture = SolidRaster(19, 19, 0, 0, 0);
  MemoryPlatform platform(picture);
  EXPECT_EQ(RunRecognition(platform), kNotRecognized);
  EXPECT_EQ(platform.progressMarks, kRecognitionAttempts);
  EXPECT_TRUE(platform.resultLines.empty());
  ASSERT_EQ(platform.attempts.size(), 20u);
  for (const AttemptReport& report : platform.attempts) EXPECT_EQ(report.passStatus, 1);
}

TEST(RunRecognition, WhitePictureStartsAtTheTopOfTheSchedule) {
  const Raster picture = SolidRaster(60, 60, 255, 255, 255);
  MemoryPlatform platform(picture);
  EXPECT_EQ(RunRecognition(platform), kNotRecognized);
  std::vector<std::int32_t> thresholds;
  for (const AttemptReport& report : platform.attempts) thresholds.push_back(report.threshold);
  EXPECT_EQ(thresholds, Schedule(255));
  EXPECT_EQ(thresholds[4], 235);
  EXPECT_EQ(thresholds[9], 205);
}

// A host that asks to stop once it has seen a given number of attempts begin, and keeps the
// corners of a successful run.
class StoppingPlatform : public MemoryPlatform {
 public:
  StoppingPlatform(const Raster& picture, std::int32_t stopAfter)
      : MemoryPlatform(picture), stopAfter_(stopAfter) {}
  bool CancelRequested() override {
    ++polls;
    return progressMarks >= stopAfter_;
  }
  void ReceiveCorners(std::span<const RealPoint, 4> received) override {
    corners.assign(received.begin(), received.end());
  }
  std::int32_t polls = 0;
  std::vector<RealPoint> corners;

 private:
  std::int32_t stopAfter_;
};

TEST(RunRecognition, CancelStopsBetweenAttemptsAsNotRecognized) {
  const Raster picture = SolidRaster(60, 60, 255, 255, 255);
  for (const std::int32_t stopAfter : {0, 1, 7, 19}) {
    StoppingPlatform platform(picture, stopAfter);
    EXPECT_EQ(RunRecognition(platform), kNotRecognized) << "stop after " << stopAfter;
    EXPECT_EQ(platform.progressMarks, stopAfter);
    EXPECT_EQ(platform.attempts.size(), static_cast<std::size_t>(stopAfter));
    EXPECT_TRUE(platform.corners.empty());
  }
  // Never asked to stop: polled once before each attempt, and the run ends on its own.
  StoppingPlatform platform(picture, kRecognitionAttempts + 1);
  EXPECT_EQ(RunRecognition(platform), kNotRecognized);
  EXPECT_EQ(platform.polls, kRecognitionAttempts);
  EXPECT_EQ(platform.progressMarks, kRecognitionAttempts);
}

TEST(RunRecognition, CornersGoRoundTheSymbolInFramedCoordinates) {
  const testing::ModuleRows symbol = testing::EncodePdf417({testing::Bytes("corners"), 3, 2, 0});
  constexpr std::int32_t kModule = 2;
  constexpr std::int32_t kRowHeight = 6;
  constexpr std::int32_t kMargin = 20;
  const Raster picture = testing::DrawSymbol(symbol, {kModule, kRowHeight, kMargin});
  StoppingPlatform platform(picture, kRecognitionAttempts + 1);
  ASSERT_EQ(RunRecognition(platform), kRecognized);
  ASSERT_EQ(platform.corners.size(), 4u);

  // The symbol's outer edge inside the frame; y grows from the picture's bottom row.
  constexpr double kFrame = 10;
  const double left = kFrame + kMargin;
  const double right = left + kModule * symbol.width - 1;
  const double bottom = kFrame + kMargin;
  const double top = bottom + kRowHeight * symbol.rows - 1;
  const std::array<RealPoint, 4> expected{RealPoint{left, bottom}, RealPoint{left, top},
                                          RealPoint{right, top}, RealPoint{right, bottom}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(platform.corners[i].x - expected[i].x), 3.0) << "corner " << i;
    EXPECT_LE(std::abs(platform.corners[i].y - expected[i].y), 3.0) << "corner " << i;
  }
}

}  // namespace
}  // namespace kelvaro
