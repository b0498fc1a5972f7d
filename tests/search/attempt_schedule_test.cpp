// The twenty attempts: a pass that throws fails its attempt alone, and the reason is kept.
#include "recognizer/search/attempt_schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/image/frame_picture.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/caught_reason.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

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
