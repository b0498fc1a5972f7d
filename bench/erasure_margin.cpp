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
  double expected = 0.0;  // for unrelated words: the sum over trials of the chance of one
};

// [0]: damage just beyond the bound, e and t spread over every split with e <= k − m;
// [1]: words unrelated to the code with m to m + 3 check codewords left over the erasures.
// Then by margin.
using LevelResult = std::array<std::array<Tally, kMargins>, 2>;

// The chance that a word unrelated to the code lies within the decoding radius of some codeword
// once e positions are erased: sum over t' <= (k − m − e)/2 of C(n − e, t')·928^t' / 929^(k − e).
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

// One sequence with e erased and t changed positions (t < 0: every other position random),
// decoded with margin m. Damage of weight t can only reach a codeword of the punctured code
// (minimum distance k − e + 1) within t' of the received word when t + t' > k − e, so just
// beyond the bound wrong successes are rarer than for unrelated words.
void RunTrial(std::mt19937& rng, std::int32_t k, std::int32_t e, std::int32_t t, std::int32_t m,
              Tally& tally) {
  const bool unrelated = t < 0;
  if (unrelated) t = 0;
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
  const std::int32_t random = unrelated ? n : e;
  for (std::int32_t i = 0; i < random; ++i) {
    c[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])] =
        std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  }
  const std::span<const std::int32_t> erased(positions.data(), static_cast<std::size_t>(e));
  const kelvaro::ErasureCorrection result = CorrectErrorsAndErasures(c, erased, k, m);
  ++tally.trials;
  if (result.status == kErasureCorrected && c != original) ++tally.wrong;
  if (unrelated) tally.expected += ChanceOfWrongSuccess(n, k, e, m);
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
      const std::int32_t e =
          std::max(0, k - m - std::uniform_int_distribution<std::int32_t>(0, 3)(rng));
      RunTrial(rng, k, e, -1, m, out[1][static_cast<std::size_t>(m)]);
    }
  }
}

void PrintTable(const char* title, const std::array<LevelResult, kLevels>& results,
                std::size_t table) {
  std::printf("\n%s\nlevel    k  trials", title);
  const bool unrelated = table == 1;
  for (std::int32_t m = 0; m < kMargins; ++m) {
    std::printf(unrelated ? "   m=%d wrong (expected)     " : "   m=%d wrong         ", m);
  }
  std::printf("\n");
  for (std::int32_t level = 1; level <= kLevels; ++level) {
    const auto& row = results[static_cast<std::size_t>(level - 1)][table];
    std::printf("%5d %4d %7lld", level, 2 << level, static_cast<long long>(row[0].trials));
    for (const Tally& tally : row) {
      std::printf("   %6lld %.1e", static_cast<long long>(tally.wrong),
                  static_cast<double>(tally.wrong) / static_cast<double>(tally.trials));
      if (unrelated) std::printf(" (%.1e)", tally.expected / static_cast<double>(tally.trials));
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
      "Wrong successes (a success that is not the original) per trial, for margins m = 0..3;\n"
      "n uniform in k+1..928, erased values random.\n");
  PrintTable("2t + e uniform in k-m+1 .. k+4, t spread over the splits with e <= k-m:", results, 0);
  PrintTable(
      "Words unrelated to the code, e = k-m-3 .. k-m; expected: the chance that such a word\n"
      "lies within the decoding radius of a codeword:",
      results, 1);
  return 0;
}
