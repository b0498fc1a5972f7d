// The decoder entry on a full 30 × 30 matrix at error-correction level 7 (256 check codewords),
// clean and with wrong codewords, and the correction alone on a misread length descriptor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "decoder/codeword_matrix.h"
#include "decoder/decode_codewords.h"
#include "decoder/reed_solomon.h"
#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kSide = 30;
constexpr std::int32_t kCheckCodewords = 256;

void PlaceInMatrix(const std::vector<std::int32_t>& codewords, CodewordMatrix& matrix) {
  matrix.cells.fill(-1);
  matrix.rowCount = kSide;
  matrix.columnCount = kSide;
  for (std::int32_t i = 0; i < kSide * kSide; ++i) {
    matrix.Cell(i / kSide, i % kSide + 1) = codewords[static_cast<std::size_t>(i)];
  }
}

void BM_DecodeCodewords(benchmark::State& state) {
  const auto wrong = static_cast<std::int32_t>(state.range(0));
  std::mt19937 rng(7);
  std::vector<std::int32_t> data(kSide * kSide - kCheckCodewords);
  data[0] = static_cast<std::int32_t>(data.size());
  for (std::size_t i = 1; i < data.size(); ++i) {
    data[i] = std::uniform_int_distribution<std::int32_t>(0, 899)(rng);  // text codewords
  }
  const std::vector<std::int32_t> valid = testing::EncodeWithChecks(data, kCheckCodewords);

  CodewordMatrix matrix;
  DecodedSymbol symbol;
  // Damage at positions past the length descriptor; some damage patterns are refused by the
  // iteration, so draw again until one is corrected.
  for (std::int32_t attempt = 0;; ++attempt) {
    std::vector<std::int32_t> damaged = valid;
    std::vector<std::size_t> positions(damaged.size() - 1);
    std::iota(positions.begin(), positions.end(), std::size_t{1});
    std::shuffle(positions.begin(), positions.end(), rng);
    for (std::int32_t e = 0; e < wrong; ++e) {
      std::int32_t& v = damaged[positions[static_cast<std::size_t>(e)]];
      v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
    }
    PlaceInMatrix(damaged, matrix);
    if (DecodeCodewords(matrix, symbol) == wrong) break;
    if (attempt == 20) {
      state.SkipWithError("no damage pattern was corrected");
      return;
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeCodewords(matrix, symbol));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeCodewords)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// A valid sequence of n codewords with `checks` check codewords and random text codewords.
std::vector<std::int32_t> ValidSequence(std::int32_t n, std::int32_t checks, std::mt19937& rng) {
  std::vector<std::int32_t> data(static_cast<std::size_t>(n - checks));
  data[0] = static_cast<std::int32_t>(data.size());
  for (std::size_t i = 1; i < data.size(); ++i) {
    data[i] = std::uniform_int_distribution<std::int32_t>(0, 899)(rng);
  }
  return testing::EncodeWithChecks(data, checks);
}

// A clean symbol of n codewords with 64 check codewords whose length descriptor was read as
// n - 512: the correction then works with 512 check codewords and must fail.
void BM_CorrectCodewordsMisreadDescriptor(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto claimed = static_cast<std::int32_t>(state.range(1));
  std::mt19937 rng(11);
  std::vector<std::int32_t> c = ValidSequence(n, 64, rng);
  c[0] = n - claimed;
  for (auto _ : state) {
    if (CorrectCodewords(c, n, claimed) != -1) {
      state.SkipWithError("a misread descriptor was corrected");
      return;
    }
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_CorrectCodewordsMisreadDescriptor)
    ->Args({532, 512})
    ->Args({900, 512})
    ->Unit(benchmark::kMicrosecond);

// A correction that succeeds: n codewords, k check codewords, `wrong` of them changed.
void BM_CorrectCodewordsRepairs(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto k = static_cast<std::int32_t>(state.range(1));
  const auto wrong = static_cast<std::int32_t>(state.range(2));
  std::mt19937 rng(13);
  const std::vector<std::int32_t> valid = ValidSequence(n, k, rng);
  std::vector<std::int32_t> damaged;
  std::vector<std::int32_t> c;
  // Some damage patterns are refused by the iteration; draw again until one is corrected.
  for (std::int32_t attempt = 0;; ++attempt) {
    damaged = valid;
    std::vector<std::size_t> positions(damaged.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::shuffle(positions.begin(), positions.end(), rng);
    for (std::int32_t e = 0; e < wrong; ++e) {
      std::int32_t& v = damaged[positions[static_cast<std::size_t>(e)]];
      v = (v + std::uniform_int_distribution<std::int32_t>(1, 928)(rng)) % 929;
    }
    c = damaged;
    if (CorrectCodewords(c, n, k) == wrong && c == valid) break;
    if (attempt == 20) {
      state.SkipWithError("no damage pattern was corrected");
      return;
    }
  }
  for (auto _ : state) {
    c = damaged;
    benchmark::DoNotOptimize(CorrectCodewords(c, n, k));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CorrectCodewordsRepairs)
    ->Args({532, 64, 8})
    ->Args({532, 512, 0})
    ->Args({532, 512, 100})
    ->Args({900, 512, 200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvaro
