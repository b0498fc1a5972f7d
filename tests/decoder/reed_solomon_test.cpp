// Error correction: fixed sequences with known outcomes, and random damage to sequences from an
// independent encoder at every error-correction level.
#include "decoder/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

using testing::EncodeWithChecks;
using testing::HasZeroSyndromes;

constexpr std::int32_t kEndMark = -200;

// Runs the correction on `received` followed by an end mark, which must survive every outcome.
std::int32_t Correct(std::vector<std::int32_t>& c, std::int32_t k) {
  c.push_back(kEndMark);
  const std::int32_t result = CorrectCodewords(c, static_cast<std::int32_t>(c.size() - 1), k);
  EXPECT_EQ(c.back(), kEndMark);
  c.pop_back();
  return result;
}

TEST(ReedSolomonEncoder, MatchesKnownValidSequences) {
  EXPECT_EQ(EncodeWithChecks({4, 100, 200, 300}, 8),
            (std::vector<std::int32_t>{4, 100, 200, 300, 337, 512, 904, 903, 791, 249, 81, 837}));
  EXPECT_EQ(EncodeWithChecks({10, 517}, 8),
            (std::vector<std::int32_t>{10, 517, 312, 115, 317, 99, 112, 209, 393, 14}));
  EXPECT_EQ(EncodeWithChecks({3, 65, 66}, 2), (std::vector<std::int32_t>{3, 65, 66, 440, 733}));
}

struct CorrectionCase {
  const char* what;
  std::vector<std::int32_t> received;
  std::int32_t k;
  std::int32_t result;
  std::vector<std::int32_t> after;  // empty: unchanged
};

TEST(CorrectCodewords, KnownSequences) {
  const std::vector<std::int32_t> valid12 = {4,   100, 200, 300, 337, 512,
                                             904, 903, 791, 249, 81,  837};
  const CorrectionCase cases[] = {
      {"valid sequence", valid12, 8, 0, {}},
      {"one wrong codeword",
       {4, 100, 7, 300, 337, 512, 904, 903, 791, 249, 81, 837},
       8,
       1,
       valid12},
      {"an unread codeword as 0",
       {4, 100, 200, 300, 337, 0, 904, 903, 791, 249, 81, 837},
       8,
       1,
       valid12},
      {"three errors the iteration cannot locate",
       {10, 59, 487, 115, 67, 99, 112, 209, 393, 14},
       8,
       -1,
       {}},
      {"k = 2: detection only", {3, 70, 70, 440, 733}, 2, -1, {}},
      {"k = 2: valid", {3, 65, 66, 440, 733}, 2, 0, {}},
      // The locator's roots lie outside the sequence: as received it would pass with result 2.
      {"two errors left in place", {3, 42, 553, 832, 521, 248, 715}, 4, -1, {}},
      {"five errors with k = 8",
       {4, 307, 598, 135, 123, 122, 674, 126, 296, 419, 247, 423},
       8,
       -1,
       {}},
      {"value 930", {4, 100, 200, 930, 337, 512, 904, 903, 791, 249, 81, 837}, 8, -1, {}},
      {"negative value", {4, 100, 200, -5, 337, 512, 904, 903, 791, 249, 81, 837}, 8, -1, {}},
      {"k = 0 corrects nothing", {4, 100, 7, 300}, 0, 0, {}},
      {"negative k corrects nothing", {4, 100, 7, 300}, -8, 0, {}},
      {"k beyond the working storage", valid12, kMaxEcCount + 1, -1, {}},
  };
  for (const CorrectionCase& test : cases) {
    std::vector<std::int32_t> c = test.received;
    EXPECT_EQ(Correct(c, test.k), test.result) << test.what;
    EXPECT_EQ(c, test.after.empty() ? test.received : test.after) << test.what;
  }
}

TEST(CorrectCodewords, RefusesALengthPastTheArray) {
  std::vector<std::int32_t> c = {4, 100, 200};
  EXPECT_EQ(CorrectCodewords(c, 4, 2), -1);
  EXPECT_EQ(CorrectCodewords(c, -1, 2), -1);
}

struct Trial {
  std::vector<std::int32_t> original;
  std::vector<std::int32_t> received;
};

// A random valid sequence of at most 928 codewords with `errors` distinct positions changed.
Trial DamagedSequence(std::mt19937& rng, std::int32_t k, std::int32_t errors) {
  const std::int32_t maxData = std::min(60, 928 - k);
  const std::int32_t dataCount = std::uniform_int_distribution<std::int32_t>(1, maxData)(rng);
  std::vector<std::int32_t> data(static_cast<std::size_t>(dataCount));
  for (std::int32_t& v : data) v = std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  Trial trial{EncodeWithChecks(data, k), {}};
  trial.received = trial.original;
  std::vector<std::size_t> positions(trial.original.size());
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  std::shuffle(positions.begin(), positions.end(), rng);
  const auto count = std::min(static_cast<std::size_t>(errors), positions.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::int32_t& v = trial.received[positions[i]];
    v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
  }
  return trial;
}

// The share of sequences that the iteration should bring back when every error count from 1 to
// k/2 is equally likely. A zero discrepancy at any of the 2e steps in which the locator of e
// errors still grows ends the correction, and each step hits one with a chance of 1 in 929.
double ExpectedRepairShare(std::int32_t k) {
  double sum = 0.0;
  for (std::int32_t errors = 1; errors <= k / 2; ++errors) {
    sum += std::pow(928.0 / 929.0, 2.0 * errors);
  }
  return sum / (k / 2);
}

TEST(CorrectCodewords, CorrectableDamageIsRepairedOrRefused) {
  std::mt19937 rng(20261218);
  for (std::int32_t level = 1; level <= 8; ++level) {
    const std::int32_t k = 2 << level;
    const std::int32_t trials = level <= 5 ? 400 : 200;
    std::int32_t repaired = 0;
    for (std::int32_t t = 0; t < trials; ++t) {
      const std::int32_t errors = std::uniform_int_distribution<std::int32_t>(1, k / 2)(rng);
      Trial trial = DamagedSequence(rng, k, errors);
      std::vector<std::int32_t> c = trial.received;
      const std::int32_t result = Correct(c, k);
      if (result >= 0) {
        ASSERT_EQ(c, trial.original) << "level " << level << " trial " << t;
        ++repaired;
      } else {
        ASSERT_EQ(c, trial.received) << "level " << level << " trial " << t;
      }
    }
    const double share = static_cast<double>(repaired) / trials;
    std::printf("level %d: %d of %d repaired (%.1f %%, expected %.1f %%)\n", level, repaired,
                trials, 100.0 * share, 100.0 * ExpectedRepairShare(k));
    // Up to 32 errors the refusals stay rare; beyond, they grow with the number of errors.
    EXPECT_GT(share, level <= 5 ? 0.95 : 0.9 * ExpectedRepairShare(k)) << "level " << level;
  }
}

TEST(CorrectCodewords, LevelZeroRefusesEveryDamagedSequence) {
  std::mt19937 rng(929);
  for (std::int32_t t = 0; t < 500; ++t) {
    const std::int32_t errors = std::uniform_int_distribution<std::int32_t>(1, 4)(rng);
    Trial trial = DamagedSequence(rng, 2, errors);
    std::vector<std::int32_t> c = trial.received;
    ASSERT_EQ(Correct(c, 2), -1) << "trial " << t;
    ASSERT_EQ(c, trial.received);
  }
}

TEST(CorrectCodewords, HeavyDamageNeverPassesWithErrorsLeft) {
  std::mt19937 rng(3);
  for (std::int32_t level = 1; level <= 6; ++level) {
    const std::int32_t k = 2 << level;
    std::int32_t accepted = 0;
    for (std::int32_t t = 0; t < 100; ++t) {
      const std::int32_t errors = std::uniform_int_distribution<std::int32_t>(k + 1, 2 * k)(rng);
      Trial trial = DamagedSequence(rng, k, errors);
      std::vector<std::int32_t> c = trial.received;
      if (Correct(c, k) >= 0) {
        ASSERT_TRUE(HasZeroSyndromes(c, k)) << "level " << level << " trial " << t;
        ++accepted;
      } else {
        ASSERT_EQ(c, trial.received);
      }
    }
    std::printf("level %d: %d of 100 heavily damaged sequences accepted\n", level, accepted);
  }
}

}  // namespace
}  // namespace kelvaro
