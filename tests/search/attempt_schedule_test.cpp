// The twenty attempts: their thresholds, the host's stop polled before each, a pass that throws
// failing its attempt alone with the reason kept, and the corners of the symbol read.
#include "recognizer/search/attempt_schedule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/image/brightness.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/caught_reason.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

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

// The picture framed as every read frames it, and its starting threshold.
struct FramedPicture {
  explicit FramedPicture(const Raster& picture) {
    std::uint64_t brightestSum = 0;
    object.image = AddWhiteBorder(testing::OwnedImageBuffer(picture), brightestSum);
    t0 = MeanBrightness(brightestSum, object.image.width, object.image.height);
  }
  FramedPicture(const FramedPicture&) = delete;
  FramedPicture& operator=(const FramedPicture&) = delete;
  ~FramedPicture() { ReleaseImageBuffer(object.image); }

  PDF417 object;
  std::int32_t t0 = 0;
};

// A host that asks to stop once it has seen a given number of attempts begin.
class StoppingHost : public AttemptHost {
 public:
  explicit StoppingHost(std::int32_t stopAfter) : stopAfter_(stopAfter) {}
  void AppendProgressMark() override { ++progressMarks; }
  bool CancelRequested() override {
    ++polls;
    return progressMarks >= stopAfter_;
  }
  void ReportAttempt(const AttemptReport& report) override { attempts.push_back(report); }

  std::int32_t progressMarks = 0;
  std::int32_t polls = 0;
  std::vector<AttemptReport> attempts;

 private:
  std::int32_t stopAfter_;
};

TEST(AttemptSchedule, CancelStopsBetweenAttempts) {
  const Raster picture = testing::SolidRaster(60, 60, 255, 255, 255);
  for (const std::int32_t stopAfter : {0, 1, 7, 19}) {
    FramedPicture framed(picture);
    StoppingHost host(stopAfter);
    EXPECT_EQ(RunAttemptSchedule(framed.object, framed.t0, host).outcome,
              ScheduleOutcome::kCancelled)
        << "stop after " << stopAfter;
    EXPECT_EQ(host.progressMarks, stopAfter);
    EXPECT_EQ(host.attempts.size(), static_cast<std::size_t>(stopAfter));
  }
  // Never asked to stop: polled once before each attempt, and the schedule ends on its own.
  FramedPicture framed(picture);
  StoppingHost host(kRecognitionAttempts + 1);
  EXPECT_EQ(RunAttemptSchedule(framed.object, framed.t0, host).outcome, ScheduleOutcome::kNotRead);
  EXPECT_EQ(host.polls, kRecognitionAttempts);
  EXPECT_EQ(host.progressMarks, kRecognitionAttempts);
}

TEST(AttemptSchedule, CornersGoRoundTheSymbolInFramedCoordinates) {
  const testing::ModuleRows symbol = testing::EncodePdf417({testing::Bytes("corners"), 3, 2, 0});
  constexpr std::int32_t kModule = 2;
  constexpr std::int32_t kRowHeight = 6;
  constexpr std::int32_t kMargin = 20;
  FramedPicture framed(testing::DrawSymbol(symbol, {kModule, kRowHeight, kMargin}));
  StoppingHost host(kRecognitionAttempts + 1);
  const ScheduleResult result = RunAttemptSchedule(framed.object, framed.t0, host);
  ASSERT_EQ(result.outcome, ScheduleOutcome::kRead);

  // The symbol's outer edge inside the frame; y grows from the picture's bottom row.
  const double left = kFrameBorder + kMargin;
  const double right = left + kModule * symbol.width - 1;
  const double bottom = kFrameBorder + kMargin;
  const double top = bottom + kRowHeight * symbol.rows - 1;
  const std::array<RealPoint, 4> expected{RealPoint{left, bottom}, RealPoint{left, top},
                                          RealPoint{right, top}, RealPoint{right, bottom}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(result.corners[i].x - expected[i].x), 3.0) << "corner " << i;
    EXPECT_LE(std::abs(result.corners[i].y - expected[i].y), 3.0) << "corner " << i;
  }
}

// Its cancel question throws `fault` once, while the pass of attempt `faulty` polls it.
class FaultyHost : public AttemptHost {
 public:
  FaultyHost(std::int32_t faulty, std::function<void()> fault)
      : faulty_(faulty), fault_(std::move(fault)) {}
  void AppendProgressMark() override { armed_ = marks_++ == faulty_; }
  bool CancelRequested() override {
    if (armed_) {
      armed_ = false;
      fault_();
    }
    return false;
  }
  bool ExtendedSearchEnabled() override { return false; }
  void ReportAttempt(const AttemptReport& report) override {
    statuses.push_back(report.passStatus);
  }
  void ReportPassThrew(const AttemptReport& report, const std::string& reason) override {
    thrown.emplace_back(report.attempt, reason);
  }

  std::vector<std::int32_t> statuses;
  std::vector<std::pair<std::int32_t, std::string>> thrown;

 private:
  std::int32_t faulty_;
  std::function<void()> fault_;
  std::int32_t marks_ = 0;
  bool armed_ = false;
};

TEST(AttemptSchedule, APassThatThrowsFailsItsAttemptAloneAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a std::exception", [] { throw std::runtime_error("pass fault"); }, "pass fault"},
      {"anything else", [] { throw 7; }, std::string(kUnknownException)},
  };
  constexpr std::int32_t kFaulty = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blank and large enough that every pass polls while it scans its rows; none finds candidates.
    PDF417 object;
    object.image =
        AddWhiteBorder(testing::OwnedImageBuffer(testing::SolidRaster(2000, 1600, 255, 255, 255)));
    const ReleaseOnExit release{object.image};
    FaultyHost host(kFaulty, c.fault);
    const ScheduleResult result = RunAttemptSchedule(object, 128, host);
    EXPECT_EQ(result.outcome, ScheduleOutcome::kNotRead);
    ASSERT_EQ(host.statuses.size(), static_cast<std::size_t>(kRecognitionAttempts));
    for (std::int32_t i = 0; i < kRecognitionAttempts; ++i) {
      EXPECT_EQ(host.statuses[static_cast<std::size_t>(i)],
                PassCode(i == kFaulty ? PassStatus::kThrew : PassStatus::kNoCandidates))
          << "attempt " << i;
    }
    ASSERT_EQ(host.thrown.size(), 1u);
    EXPECT_EQ(host.thrown[0].first, kFaulty);
    EXPECT_EQ(host.thrown[0].second, c.reason);
  }
}

}  // namespace
}  // namespace kelvaro
