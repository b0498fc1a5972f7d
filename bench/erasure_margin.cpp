// Measures how often damage beyond the correction bound passes as a corrected sequence, for
// each level and safety margin: the evidence behind kErasureMargin.
// Usage: kelvaro-erasure-margin [trials per level and margin, default 20000 at level 1]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "decoder/erasure_correction.h"
#include "tests/decoder/ec_encoder.h"

namespace {

using kelvaro::CorrectErrorsAndErasures;
using kelvaro::kErasureCorrected;

constexpr std::int32_t kMargins = 4;
constexpr std::int32_t kLevels = 8;

struct Tally {
  std::int64_t trials = 0;
  std::int64_t wrong = 0;
  double expected = 0.0;  // the sum over trials of the chance of a wrong success
};

// [0]: e and t spread over every split with e <= k − m; [1]: t = 1 and every check codeword
// but m or m + 1 spent on erasures. Then by margin.
using LevelResult = std::array<std::array<Tally, kMargins>, 2>;

// The chance that a random word lies within the decoding radius of some codeword once e
// positions are erased: sum over t' <= (k − m − e)/2 of C(n − e, t')·928^t' / 929^(k − e).
double ChanceOfWrongSuccess(std::int32_t n, std::int32_t k, std::int32_t e, std::int32_t m) {
  const std::int32_t radius = (k - m - e) / 2;
  double sum = 0.0;
  double logChoose = 0.0;
  for (std::int32_t t = 0; t <= radius; ++t) {
    if (t > 0) logChoose += std::log(static_cast<double>(n - e - t + 1)) - std::log(t);
    sum += std::exp(logChoose + t * std::log(928.0) - (k - e) * std::log(929.0));
  }
  return std::min(sum, 1.0);
}

// One sequence with e erased and t changed positions, decoded with margin m.
void RunTrial(std::mt19937& rng, std::int32_t k, std::int32_t e, std::int32_t t, std::int32_t m,
              Tally& tally) {
  const std::int32_t n = std::uniform_int_distribution<std::int32_t>(
      std::max(k + 1, e + t), kelvaro::kMaxErasureSequence)(rng);
  std::vector<std::int32_t> data(static_cast<std::size_t>(n - k));
  for (std::int32_t& v : data) v = std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  const std::vector<std::int32_t> original = kelvaro::testing::EncodeWithChecks(data, k);
  std::vector<std::int32_t> c = original;
  std::vector<std::int32_t> positions(static_cast<std::size_t>(n));
  std::iota(positions.begin(), positions.end(), 0);
  std::shuffle(positions.begin(), positions.end(), rng);
  for (std::int32_t i = e; i < e + t; ++i) {
    std::int32_t& v = c[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])];
    v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
  }
  for (std::int32_t i = 0; i < e; ++i) {
    c[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])] =
        std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  }
  const std::span<const std::int32_t> erased(positions.data(), static_cast<std::size_t>(e));
  const kelvaro::ErasureCorrection result = CorrectErrorsAndErasures(c, erased, k, m);
  ++tally.trials;
  if (result.status == kErasureCorrected && c != original) ++tally.wrong;
  tally.expected += ChanceOfWrongSuccess(n, k, e, m);
}

void RunLevel(std::int32_t level, std::int64_t trials, LevelResult& out) {
  const std::int32_t k = 2 << level;
  std::mt19937 rng(static_cast<std::uint32_t>(1000 + level));
  for (std::int32_t m = 0; m < kMargins; ++m) {
    for (std::int64_t i = 0; i < trials; ++i) {
      // 2t + e from k − m + 1 to k + 4, with e <= k − m: more erasures are refused outright.
      const std::int32_t total = std::uniform_int_distribution<std::int32_t>(k - m + 1, k + 4)(rng);
      const std::int32_t t =
          std::uniform_int_distribution<std::int32_t>((total - (k - m) + 1) / 2, total / 2)(rng);
      RunTrial(rng, k, total - 2 * t, t, m, out[0][static_cast<std::size_t>(m)]);
      const std::int32_t e = k - m - std::uniform_int_distribution<std::int32_t>(0, 1)(rng);
      RunTrial(rng, k, e, 1, m, out[1][static_cast<std::size_t>(m)]);
    }
  }
}

void PrintTable(const char* title, const std::array<LevelResult, kLevels>& results,
                std::size_t table) {
  std::printf("\n%s\nlevel    k  trials", title);
  for (std::int32_t m = 0; m < kMargins; ++m) std::printf("   m=%d wrong (expected)     ", m);
  std::printf("\n");
  for (std::int32_t level = 1; level <= kLevels; ++level) {
    const auto& row = results[static_cast<std::size_t>(level - 1)][table];
    std::printf("%5d %4d %7lld", level, 2 << level, static_cast<long long>(row[0].trials));
    for (const Tally& tally : row) {
      std::printf("   %6lld %.1e (%.1e)", static_cast<long long>(tally.wrong),
                  static_cast<double>(tally.wrong) / static_cast<double>(tally.trials),
                  tally.expected / static_cast<double>(tally.trials));
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t base = argc > 1 ? std::atoll(argv[1]) : 20000;
  if (base <= 0) {
    std::fprintf(stderr, "usage: %s [trials at level 1, > 0]\n", argv[0]);
    return 2;
  }
  std::array<LevelResult, kLevels> results{};
  std::vector<std::thread> workers;
  for (std::int32_t level = 1; level <= kLevels; ++level) {
    // Longer check sequences cost more a trial: fewer of them.
    const std::int64_t trials = std::max<std::int64_t>(base >> std::max(0, level - 3), 100);
    workers.emplace_back(RunLevel, level, trials,
                         std::ref(results[static_cast<std::size_t>(level - 1)]));
  }
  for (std::thread& worker : workers) worker.join();
  std::printf(
      "Wrong successes (a success that is not the original) per trial; expected: the\n"
      "chance that the received word lies within the radius of another codeword.\n"
      "n uniform in k+1..928, erased values random.");
  PrintTable("2t + e uniform in k-m+1 .. k+4, t spread over the splits with e <= k-m:", results, 0);
  PrintTable("t = 1, e = k-m-1 or k-m (the most erasures the margin lets through):", results, 1);
  return 0;
}
