#include "recognizer/locate/geometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace kelvaro {
namespace {

void ExpectLine(const Line& actual, const Line& expected) {
  EXPECT_EQ(actual.orientation, expected.orientation);
  EXPECT_DOUBLE_EQ(actual.slope, expected.slope);
  EXPECT_DOUBLE_EQ(actual.intercept, expected.intercept);
}

TEST(LineThroughPoints, TakesTheOrientationWithTheSmallerSlope) {
  struct Case {
    double x1, y1, x2, y2;
    Line expected;
  };
  for (const Case& c : {
           Case{0, 0, 10, 5, {1, 0.5, 0}},
           Case{0, 0, 5, 10, {2, 0.5, 0}},
           Case{0, 0, 10, 10, {1, 1, 0}},  // a tie stays x-major
           Case{7, 0, 7, 30, {2, 0, 7}},
           Case{0, 3, 8, 3, {1, 0, 3}},
           Case{10, 0, 0, 5, {1, -0.5, 5}},
           Case{2, 10, 4, 0, {2, -0.2, 4}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    ExpectLine(LineThroughPoints(c.x1, c.y1, c.x2, c.y2), c.expected);
  }
}

TEST(DistanceToLine, FlatSlopesAreAxisDistancesOthersPerpendicular) {
  struct Case {
    Line line;
    std::int32_t x, y;
    double expected;
  };
  for (const Case& c : {
           Case{{2, 0.005, 7}, 10, 100, 3.0},  // nearly vertical, taken as x = 7
           Case{{1, 0.009, 4}, 50, 1, 3.0},    // nearly horizontal, taken as y = 4
           Case{{1, 1, 0}, 0, 2, std::sqrt(2.0)},
           Case{{2, 1, 0}, 2, 0, std::sqrt(2.0)},
           Case{{1, 0.5, 0}, 4, 2, 0.0},  // on the line
           Case{{2, -0.5, 10}, 0, 0, 10 / std::sqrt(1.25)},
       }) {
    SCOPED_TRACE(::testing::Message()
                 << c.line.orientation << " " << c.line.slope << " " << c.x << "," << c.y);
    EXPECT_NEAR(DistanceToLine(c.line, c.x, c.y), c.expected, 1e-12);
  }
}

TEST(PointDistance, IsEuclidean) {
  EXPECT_DOUBLE_EQ(PointDistance(1, 2, 4, 6), 5.0);
  EXPECT_DOUBLE_EQ(PointDistance(-3, 0, 0, -4), 5.0);
  EXPECT_DOUBLE_EQ(PointDistance(7, 7, 7, 7), 0.0);
  // Differences beyond 32 bits do not wrap.
  EXPECT_DOUBLE_EQ(PointDistance(std::numeric_limits<std::int32_t>::min(), 0,
                                 std::numeric_limits<std::int32_t>::max(), 0),
                   4294967295.0);
}

TEST(PerpendicularAt, PassesThroughTheFootAtRightAngles) {
  struct Case {
    Line line;
    double t;
    Line expected;
  };
  for (const Case& c : {
           Case{{2, 0, 7}, 20, {1, 0, 20}}, Case{{1, 0, 5}, 3, {2, 0, 3}},
           Case{{1, 5e-8, 5}, 3, {2, 0, 3}},         // below 1e-7 counts as flat
           Case{{1, 0.5, 0}, 4, {2, -0.5, 5}},       // foot (4, 2), slope -2 is y-major
           Case{{2, 0.25, 1}, 8, {1, -0.25, 8.75}},  // foot (3, 8)
           Case{{2, -1, 0}, 2, {1, 1, 4}},           // foot (-2, 2)
       }) {
    SCOPED_TRACE(::testing::Message() << c.line.orientation << " " << c.line.slope << " t " << c.t);
    ExpectLine(PerpendicularAt(c.line, c.t), c.expected);
  }
}

TEST(IntersectLines, CoversEveryOrientationPairAndNearParallels) {
  struct Case {
    Line l, p;
    std::int32_t status;
    double x, y;
  };
  for (const Case& c : {
           Case{{2, 0, 7}, {1, 0, 20}, 0, 7, 20},
           Case{{1, 0.5, 0}, {1, -0.5, 4}, 0, 4, 2},
           Case{{2, 0.5, 0}, {2, -0.5, 4}, 0, 2, 4},
           Case{{1, 0.5, 1}, {2, 0.5, 2.5}, 0, 4, 3},
           Case{{2, 0.5, 2.5}, {1, 0.5, 1}, 0, 4, 3},
           Case{{1, 0.3, 1}, {1, 0.3, 9}, 1, -5, -5},    // equal slopes
           Case{{2, 0.2, 1}, {2, 0.195, 9}, 1, -5, -5},  // difference below 0.01
           Case{{1, 1, 0}, {2, 0.995, 3}, 1, -5, -5},    // 1 - 0.995 below 0.01
           Case{{2, 1, 0}, {1, 1, 3}, 1, -5, -5},
       }) {
    SCOPED_TRACE(::testing::Message() << c.l.orientation << "/" << c.l.slope << " x "
                                      << c.p.orientation << "/" << c.p.slope);
    double x = -5;
    double y = -5;
    EXPECT_EQ(IntersectLines(c.l, c.p, x, y), c.status);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST(RoundToNearest, HalvesGoTowardZero) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    std::int32_t expected;
  };
  for (const Case& c : {
           Case{2.5, 2},
           Case{2.51, 3},
           Case{-2.5, -2},
           Case{-2.51, -3},
           Case{0.5, 0},
           Case{-0.5, 0},
           Case{0.49, 0},
           Case{3.0, 3},
           Case{-3.0, -3},
           Case{1e-300, 0},
           // Unconvertible values truncate to 0 first and then still take the rounding step.
           Case{std::nan(""), 0},
           Case{inf, 1},
           Case{-inf, -1},
           Case{1e30, 1},
           // The step past a truncated 32-bit extreme wraps instead of overflowing.
           Case{2147483647.75, std::numeric_limits<std::int32_t>::min()},
           Case{-2147483648.75, std::numeric_limits<std::int32_t>::max()},
       }) {
    EXPECT_EQ(RoundToNearest(c.v), c.expected) << c.v;
  }
}

// The conversion and the rounding as the rules read, branch for branch, against the inline
// versions the segment walks use, over values of every magnitude and the specials.
std::int32_t LiteralTruncate(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))));
}

std::int32_t LiteralRound(double v) {
  const std::int32_t n = LiteralTruncate(v);
  if (v > 0 && v > n + 0.5) return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
  if (v < 0 && v < n - 0.5) return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u);
  return n;
}

TEST(RoundToNearest, AgreesWithTheLiteralRuleEverywhere) {
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                -9223372036854775808.0,
                                9223372036854775808.0,
                                2147483647.5,
                                -2147483648.5,
                                4294967296.5,
                                -4294967296.5};
  std::mt19937_64 random(1729);
  for (std::int32_t i = 0; i < 200000; ++i) {
    // Every bit pattern: all magnitudes, subnormals, NaNs.
    values.push_back(std::bit_cast<double>(static_cast<std::uint64_t>(random())));
    // Halves and their neighbours within the int32 range and around its ends.
    const double half =
        static_cast<double>(static_cast<std::int64_t>(random() % (1ull << 34)) - (1ll << 33)) + 0.5;
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                                 -half, static_cast<double>(random() % 4000) / 8 - 250});
  }
  std::int64_t mismatches = 0;
  for (const double v : values) {
    if (TruncateToInt32(v) != LiteralTruncate(v) || RoundToNearest(v) != LiteralRound(v)) {
      if (++mismatches < 5) ADD_FAILURE() << std::hexfloat << v;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(AbsoluteValue, DropsTheSign) {
  EXPECT_EQ(AbsoluteValue(-2.5), 2.5);
  EXPECT_EQ(AbsoluteValue(2.5), 2.5);
  EXPECT_FALSE(std::signbit(AbsoluteValue(-0.0)));
}

}  // namespace
}  // namespace kelvaro
