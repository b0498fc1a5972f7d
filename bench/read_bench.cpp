// The symbol reader's costs: codeword classification through the index beside the plain table
// scan on the same mix of widths, and a full recognition pass on a large picture.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/read/classify_codeword.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

struct ClassifyCase {
  std::int32_t clusterNumber;
  std::array<std::int32_t, kCodewordElements> widths;
};

// Half drawn patterns at module widths 1..4 with a pixel of jitter (some still match, some
// match another cluster, some nothing), half arbitrary widths, over all three clusters.
std::vector<ClassifyCase> ClassifyMix() {
  std::mt19937 random(929);
  std::uniform_int_distribution<std::int32_t> cluster(1, 3);
  std::uniform_int_distribution<std::int32_t> value(0, kCodewordValueCount - 1);
  std::uniform_int_distribution<std::int32_t> moduleWidth(1, 4);
  std::uniform_int_distribution<std::int32_t> jitter(-1, 1);
  std::uniform_int_distribution<std::int32_t> anyWidth(1, 24);
  std::vector<ClassifyCase> cases(4096);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    ClassifyCase& c = cases[n];
    c.clusterNumber = cluster(random);
    if (n % 2 == 0) {
      const CodewordPattern& p = CodewordPatterns[static_cast<std::size_t>(cluster(random) - 1)]
                                                 [static_cast<std::size_t>(value(random))];
      const std::int32_t m = moduleWidth(random);
      for (std::size_t i = 0; i < p.size(); ++i) {
        c.widths[i] = std::max(1, p[i] * m + (n % 4 == 0 ? jitter(random) : 0));
      }
    } else {
      for (std::int32_t& w : c.widths) w = anyWidth(random);
    }
  }
  return cases;
}

template <std::int32_t (*Classify)(std::int32_t, CodewordWidths)>
void ClassifyOverMix(benchmark::State& state) {
  const std::vector<ClassifyCase> cases = ClassifyMix();
  std::int64_t matched = 0;
  for (auto _ : state) {
    for (const ClassifyCase& c : cases) {
      const std::int32_t value = Classify(c.clusterNumber, c.widths);
      matched += value >= 0;
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
  state.counters["matched"] = benchmark::Counter(static_cast<double>(matched) /
                                                 static_cast<double>(state.iterations() * 4096));
}

void BM_ClassifyCodeword(benchmark::State& state) {
  ClassifyOverMix<ClassifyCodeword>(state);
}
BENCHMARK(BM_ClassifyCodeword);

void BM_ClassifyCodewordByScan(benchmark::State& state) {
  ClassifyOverMix<ClassifyCodewordByScan>(state);
}
BENCHMARK(BM_ClassifyCodewordByScan);

// A 10-column, 30-row symbol at 4 pixels a module and 16 pixels a row, in the middle of a white
// 2000 × 1500 picture, framed and thresholded as the driver's first attempt.
void PlacePassPicture(PDF417& object) {
  const testing::ModuleRows symbol = testing::EncodePdf417(
      testing::SymbolRequest{testing::Bytes("Kelvaro benchmark payload"), 10, 5, 30});
  const Raster drawn = testing::DrawSymbol(symbol, testing::DrawRequest{4, 16, 0});
  constexpr std::int32_t kWidth = 2000;
  constexpr std::int32_t kHeight = 1500;
  const auto stride = static_cast<std::int32_t>(StrideForWidth(kWidth));
  ImageBuffer picture{AllocatePixels(stride * kHeight), kWidth, stride, kHeight, 1};
  std::memset(picture.pixels, 255, static_cast<std::size_t>(stride * kHeight));
  const std::int32_t left = (kWidth - drawn.width) / 2;
  const std::int32_t bottom = (kHeight - drawn.height) / 2;
  for (std::int32_t y = 0; y < drawn.height; ++y) {
    std::memcpy(picture.pixels + (bottom + y) * stride + 3 * left,
                drawn.pixels.data() + y * drawn.stride, static_cast<std::size_t>(3 * drawn.width));
  }
  object.image = AddWhiteBorder(picture);
  SetThreshold(object, static_cast<std::uint8_t>(EstimateBrightness(object.image)));
}

// Binarizing an already binarized picture gives the same picture, so every iteration does a
// whole pass over the same pixels without restoring them.
void BM_RecognitionPass(benchmark::State& state) {
  PDF417 object;
  PlacePassPicture(object);
  for (auto _ : state) {
    const PassStatus status = RecognitionPass(object, 20, 15);
    if (status != PassStatus::kRead) {
      state.SkipWithError("the pass did not read the symbol");
      break;
    }
    benchmark::DoNotOptimize(object.matrix.cells.data());
  }
}
BENCHMARK(BM_RecognitionPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
