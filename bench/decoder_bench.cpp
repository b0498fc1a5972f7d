// The decoder entry on a full 30 × 30 matrix at error-correction level 7 (256 check codewords),
// clean and with wrong codewords; BM_MemcpyFramedRaster in the same run is the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "decoder/decode_codewords.h"
#include "recognizer/locate/pdf417.h"
#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kSide = 30;
constexpr std::int32_t kCheckCodewords = 256;

void PlaceInMatrix(const std::vector<std::int32_t>& codewords, PDF417& object) {
  object.cells.fill(-1);
  object.rowCount = kSide;
  object.columnCount = kSide;
  for (std::int32_t i = 0; i < kSide * kSide; ++i) {
    object.Cell(i / kSide, i % kSide + 1) = codewords[static_cast<std::size_t>(i)];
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

  PDF417 object;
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
    PlaceInMatrix(damaged, object);
    if (DecodeCodewords(object, symbol) == wrong) break;
    if (attempt == 20) {
      state.SkipWithError("no damage pattern was corrected");
      return;
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeCodewords(object, symbol));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeCodewords)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvaro
