// Correction of a full 30 × 30 matrix at level 7 (900 codewords, 256 check codewords): errors
// and erasures next to the errors-only correction with 64 errors that it must stay close to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "decoder/erasure_correction.h"
#include "decoder/reed_solomon.h"
#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kCodewords = 900;
constexpr std::int32_t kCheckCodewords = 256;

struct Damaged {
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> erasures;
};

// `errors` changed and `erasures` erased (as unread, -1) positions of a valid sequence.
Damaged DamagedMatrix(std::int32_t errors, std::int32_t erasures) {
  std::mt19937 rng(7);
  std::vector<std::int32_t> data(kCodewords - kCheckCodewords);
  for (std::int32_t& v : data) v = std::uniform_int_distribution<std::int32_t>(0, 928)(rng);
  Damaged damaged{testing::EncodeWithChecks(data, kCheckCodewords), {}};
  std::vector<std::int32_t> positions(kCodewords);
  std::iota(positions.begin(), positions.end(), 0);
  std::shuffle(positions.begin(), positions.end(), rng);
  for (std::int32_t i = 0; i < errors + erasures; ++i) {
    const std::int32_t at = positions[static_cast<std::size_t>(i)];
    std::int32_t& v = damaged.received[static_cast<std::size_t>(at)];
    if (i < erasures) {
      v = -1;
      damaged.erasures.push_back(at);
    } else {
      v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
    }
  }
  return damaged;
}

void BM_CorrectErrorsAndErasures(benchmark::State& state) {
  const Damaged damaged = DamagedMatrix(static_cast<std::int32_t>(state.range(0)),
                                        static_cast<std::int32_t>(state.range(1)));
  std::vector<std::int32_t> c;
  for (auto _ : state) {
    c = damaged.received;
    const ErasureCorrection result =
        CorrectErrorsAndErasures(c, damaged.erasures, kCheckCodewords, kErasureMargin);
    if (result.status != kErasureCorrected) {
      state.SkipWithError("not corrected");
      return;
    }
    benchmark::DoNotOptimize(c.data());
  }
}
// Errors, erasures: the goal is 100 erasures below twice the errors-only time with 64 errors.
BENCHMARK(BM_CorrectErrorsAndErasures)
    ->Args({0, 100})
    ->Args({64, 0})
    ->Args({32, 100})
    ->Args({0, 254})
    ->Unit(benchmark::kMicrosecond);

void BM_CorrectCodewordsErrorsOnly(benchmark::State& state) {
  const Damaged damaged = DamagedMatrix(static_cast<std::int32_t>(state.range(0)), 0);
  std::vector<std::int32_t> c;
  for (auto _ : state) {
    c = damaged.received;
    if (CorrectCodewords(c, kCodewords, kCheckCodewords) < 0) {
      state.SkipWithError("not corrected");
      return;
    }
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_CorrectCodewordsErrorsOnly)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvaro
