// Errors-and-erasures correction: fixed sequences at the edges of the arguments, and random
// damage inside and beyond the correction bound on sequences from an independent encoder.
#include "decoder/erasure_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

using testing::EncodeWithChecks;
using testing::HasZeroSyndromes;

const std::vector<std::int32_t> kValid12 = {4,   100, 200, 300, 337, 512,
                                            904, 903, 791, 249, 81,  837};

// A valid sequence of n codewords with k check codewords, from a fixed seed.
std::vector<std::int32_t> ValidSequence(std::int32_t n, std::int32_t k, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::int32_t> data(static_cast<std::size_t>(n - k));
  for (std::int32_t& v : data) v = std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  return EncodeWithChecks(data, k);
}

struct Case {
  const char* what;
  std::vector<std::int32_t> original;  // what a success must give
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> erasures;
  std::int32_t k;
  std::int32_t margin;
  std::int32_t status;
  std::int32_t errors;        // checked on success
  std::int32_t erasureCount;  // checked on success
};

std::vector<std::int32_t> With(std::vector<std::int32_t> c,
                               std::initializer_list<std::pair<std::size_t, std::int32_t>> set) {
  for (const auto& [i, v] : set) c[i] = v;
  return c;
}

TEST(CorrectErrorsAndErasures, EdgeCases) {
  const std::vector<std::int32_t> ten = {10, 517, 312, 115, 317, 99, 112, 209, 393, 14};
  const std::vector<std::int32_t> level0 = {3, 65, 66, 440, 733};
  const std::vector<std::int32_t> shortest = ValidSequence(9, 8, 1);  // one data codeword
  const std::vector<std::int32_t> longest = ValidSequence(928, 64, 2);
  std::vector<std::int32_t> tooLong = ValidSequence(928, 64, 3);
  tooLong.push_back(0);
  std::vector<std::int32_t> longestErased(57);  // with 3 errors: 2t + e = k − 1
  std::iota(longestErased.begin(), longestErased.end(), 700);

  const Case cases[] = {
      {"clean", kValid12, kValid12, {}, 8, 1, kErasureCorrected, 0, 0},
      {"one error", kValid12, With(kValid12, {{2, 7}}), {}, 8, 1, kErasureCorrected, 1, 0},
      // Three errors that a locator iteration without a length register cannot place.
      {"three errors",
       ten,
       With(ten, {{1, 59}, {2, 487}, {4, 67}}),
       {},
       8,
       1,
       kErasureCorrected,
       3,
       0},
      {"erased, value right", kValid12, kValid12, {3}, 8, 1, kErasureCorrected, 0, 1},
      {"erased as -1 and 5000",
       kValid12,
       With(kValid12, {{0, -1}, {11, 5000}}),
       {0, 11},
       8,
       1,
       kErasureCorrected,
       0,
       2},
      {"k − 1 erasures, margin 1",
       kValid12,
       With(kValid12, {{0, 0}, {4, 0}, {11, 1}}),
       {0, 1, 2, 4, 5, 9, 11},
       8,
       1,
       kErasureCorrected,
       0,
       7},
      {"k erasures, margin 1",
       kValid12,
       kValid12,
       {0, 1, 2, 3, 4, 5, 9, 11},
       8,
       1,
       kErasureBeyondBound,
       0,
       0},
      {"k erasures, margin 0",
       kValid12,
       With(kValid12, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
       {0, 1, 2, 3, 4, 5, 9, 11},
       8,
       0,
       kErasureCorrected,
       0,
       8},
      {"erasures and errors at the bound",
       kValid12,
       With(kValid12, {{1, 0}, {6, 1}, {10, 2}}),
       {1, 2, 3},
       8,
       1,
       kErasureCorrected,
       2,
       3},
      {"one error too many for margin 2",
       kValid12,
       With(kValid12, {{1, 0}, {6, 1}, {10, 2}}),
       {1, 2, 3},
       8,
       2,
       kErasureBeyondBound,
       0,
       0},
      // A two-error locator whose roots are no positions of these seven codewords.
      {"roots outside the sequence",
       {},
       {206, 51, 808, 772, 192, 337, 853},
       {},
       4,
       0,
       kErasureNoLocator,
       0,
       0},
      {"duplicated positions count once",
       kValid12,
       With(kValid12, {{5, 0}}),
       {5, 5, 7, 5},
       8,
       1,
       kErasureCorrected,
       0,
       2},
      {"position past the end", kValid12, kValid12, {12}, 8, 1, kErasureBadArgument, 0, 0},
      {"negative position", kValid12, kValid12, {-1}, 8, 1, kErasureBadArgument, 0, 0},
      {"930 not erased", kValid12, With(kValid12, {{3, 930}}), {}, 8, 1, kErasureBadValue, 0, 0},
      {"929 not erased", kValid12, With(kValid12, {{3, 929}}), {5}, 8, 1, kErasureBadValue, 0, 0},
      {"level 0 clean", level0, level0, {}, 2, 0, kErasureCorrected, 0, 0},
      {"level 0 error", level0, With(level0, {{1, 70}}), {}, 2, 0, kErasureDetectOnly, 0, 0},
      // Even an erasure that holds the right value is refused: nothing would be left to check.
      {"level 0 erasure", level0, level0, {1}, 2, 0, kErasureDetectOnly, 0, 0},
      {"n = k + 1, erasures",
       shortest,
       With(shortest, {{0, 0}, {8, 0}}),
       {0, 8, 3},
       8,
       1,
       kErasureCorrected,
       0,
       3},
      {"n = k + 1, data erased and an error",
       shortest,
       With(shortest, {{0, 0}, {5, 1}}),
       {0},
       8,
       1,
       kErasureCorrected,
       1,
       1},
      {"n = 928", longest, With(longest, {{0, 1}, {500, 3}, {701, 0}, {927, 5}}), longestErased, 64,
       1, kErasureCorrected, 3, 57},
      {"n = 929", tooLong, tooLong, {}, 64, 1, kErasureBadArgument, 0, 0},
      {"n = k", {1, 2, 3}, {1, 2, 3}, {}, 3, 0, kErasureBadArgument, 0, 0},
      {"k = 0", kValid12, kValid12, {}, 0, 0, kErasureBadArgument, 0, 0},
      {"negative margin", kValid12, kValid12, {}, 8, -1, kErasureBadArgument, 0, 0},
      {"margin above k", kValid12, With(kValid12, {{2, 7}}), {}, 8, 9, kErasureBeyondBound, 0, 0},
  };
  for (const Case& test : cases) {
    std::vector<std::int32_t> c = test.received;
    const ErasureCorrection result =
        CorrectErrorsAndErasures(c, test.erasures, test.k, test.margin);
    EXPECT_EQ(result.status, test.status) << test.what;
    if (test.status == kErasureCorrected) {
      EXPECT_EQ(c, test.original) << test.what;
      EXPECT_EQ(result.errors, test.errors) << test.what;
      EXPECT_EQ(result.erasures, test.erasureCount) << test.what;
    } else {
      EXPECT_EQ(c, test.received) << test.what;
    }
  }
}

struct Trial {
  std::vector<std::int32_t> original;
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> erasures;
};

// A random valid sequence at level `level` with `e` erased positions (holding any value, the
// right one now and then) and `t` other positions changed.
Trial Damage(std::mt19937& rng, std::int32_t k, std::int32_t e, std::int32_t t) {
  const std::int32_t n =
      std::uniform_int_distribution<std::int32_t>(std::max(k + 1, e + t), kMaxErasureSequence)(rng);
  Trial trial;
  trial.original = ValidSequence(n, k, static_cast<std::uint32_t>(rng()));
  trial.received = trial.original;
  std::vector<std::int32_t> positions(static_cast<std::size_t>(n));
  std::iota(positions.begin(), positions.end(), 0);
  std::shuffle(positions.begin(), positions.end(), rng);
  for (std::int32_t i = 0; i < e + t; ++i) {
    const std::int32_t at = positions[static_cast<std::size_t>(i)];
    std::int32_t& v = trial.received[static_cast<std::size_t>(at)];
    if (i < e) {
      trial.erasures.push_back(at);
      const std::int32_t kind = std::uniform_int_distribution<std::int32_t>(0, 3)(rng);
      if (kind == 0) v = -1;
      if (kind == 1) v = std::uniform_int_distribution<std::int32_t>(0, 2000)(rng);
    } else {
      v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
    }
  }
  return trial;
}

TEST(CorrectErrorsAndErasures, DamageInsideTheBoundIsAlwaysCorrected) {
  std::mt19937 rng(20261218);
  for (std::int32_t margin = 0; margin <= 2; ++margin) {
    for (std::int32_t level = 1; level <= 8; ++level) {
      const std::int32_t k = 2 << level;
      const std::int32_t trials = level <= 5 ? 300 : 60;
      for (std::int32_t trial = 0; trial < trials; ++trial) {
        const std::int32_t budget = k - margin;
        const std::int32_t t = std::uniform_int_distribution<std::int32_t>(0, budget / 2)(rng);
        const std::int32_t e = std::uniform_int_distribution<std::int32_t>(0, budget - 2 * t)(rng);
        const Trial damaged = Damage(rng, k, e, t);
        std::vector<std::int32_t> c = damaged.received;
        const ErasureCorrection result = CorrectErrorsAndErasures(c, damaged.erasures, k, margin);
        ASSERT_EQ(result.status, kErasureCorrected)
            << "level " << level << " margin " << margin << " e " << e << " t " << t;
        ASSERT_EQ(c, damaged.original) << "level " << level << " trial " << trial;
        EXPECT_EQ(result.errors, t);
        EXPECT_EQ(result.erasures, e);
      }
    }
  }
}

// Beyond the bound the code cannot always tell: a success must still give the original.
TEST(CorrectErrorsAndErasures, DamageBeyondTheBoundIsNeverMiscorrected) {
  std::mt19937 rng(929);
  for (std::int32_t level = 1; level <= 8; ++level) {
    const std::int32_t k = 2 << level;
    const std::int32_t trials = level <= 5 ? 400 : 80;
    std::int32_t wrong = 0;
    for (std::int32_t trial = 0; trial < trials; ++trial) {
      const std::int32_t budget =
          std::uniform_int_distribution<std::int32_t>(k - kErasureMargin + 1, k + 6)(rng);
      const std::int32_t t = std::uniform_int_distribution<std::int32_t>(
          std::max(0, (budget - k + kErasureMargin + 1) / 2), budget / 2)(rng);
      const Trial damaged = Damage(rng, k, budget - 2 * t, t);
      std::vector<std::int32_t> c = damaged.received;
      const ErasureCorrection result =
          CorrectErrorsAndErasures(c, damaged.erasures, k, kErasureMargin);
      if (result.status == kErasureCorrected) {
        EXPECT_TRUE(HasZeroSyndromes(c, k));
        if (c != damaged.original) ++wrong;
      } else {
        ASSERT_EQ(c, damaged.received) << "level " << level << " trial " << trial;
      }
    }
    EXPECT_EQ(wrong, 0) << "level " << level;
  }
}

}  // namespace
}  // namespace kelvaro
