#include "recognizer/driver/run_recognition.h"

#include <gtest/gtest.h>

#include <vector>

#include "recognizer/driver/memory_platform.h"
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

}  // namespace
}  // namespace kelvaro
