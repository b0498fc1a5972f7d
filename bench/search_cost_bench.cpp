// What the extended search's budget and look-ahead cost and save: labels of 1 px modules that
// only the search reads, against their twenty attempts; pictures without a symbol of several
// kinds (noise up to 49 megapixels, text pages, textures), with and without the search.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

void Recognize(benchmark::State& state, const Raster& raster, bool exact) {
  std::int32_t result = 0;
  for (auto _ : state) {
    MemoryPlatform platform(raster);
    platform.exact = exact;
    result = RunRecognition(platform);
    state.counters["extended"] = static_cast<double>(platform.extendedAttempts.size());
  }
  state.counters["recognized"] = result == kRecognized ? 1 : 0;
}

// Labels printed at one pixel a module: 24 columns and 5 rows (493 x 76), 30 columns and 3 rows
// (605 x 56); the column cut misreads them at scale 1, so only the enlarged copies read them.
Raster OneModuleLabel(std::int64_t which) {
  testing::SymbolRequest request;
  const bool wide = which != 0;
  request.data = testing::Bytes(wide ? "WIDE LABEL OF THREE ROWS AT ONE PIXEL A MODULE 0123456789"
                                     : "LABEL OF FIVE ROWS AT ONE PIXEL A MODULE 4711");
  request.columns = wide ? 30 : 24;
  request.rows = wide ? 3 : 5;
  request.securityLevel = 2;
  return testing::DrawSymbol(testing::EncodePdf417(request), {1, wide ? 10 : 12, wide ? 13 : 8});
}

void BM_OneModuleLabel(benchmark::State& state) {
  Recognize(state, OneModuleLabel(state.range(0)), false);
}
BENCHMARK(BM_OneModuleLabel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OneModuleLabelExact(benchmark::State& state) {
  Recognize(state, OneModuleLabel(state.range(0)), true);
}
BENCHMARK(BM_OneModuleLabelExact)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Grey noise of Arg × Arg pixels, blurred a little as a camera's would be.
Raster Noise(std::int32_t side) {
  Raster raster = testing::SolidRaster(side, side, 128, 128, 128);
  std::mt19937 random(11);
  for (std::int32_t y = 0; y < side; ++y) {
    std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y) * raster.stride;
    int last = 128;
    for (std::int32_t x = 0; x < side; ++x) {
      last = (last + static_cast<int>(random() % 256)) / 2;
      std::memset(row + 3 * static_cast<std::size_t>(x), last, 3);
    }
  }
  return raster;
}

// A page of text: lines of letter-like strokes and gaps on white.
Raster TextPage() {
  constexpr std::int32_t kWidth = 1700;
  constexpr std::int32_t kHeight = 2200;
  Raster raster = testing::SolidRaster(kWidth, kHeight, 245, 245, 245);
  std::mt19937 random(3);
  for (std::int32_t line = 120; line + 30 < kHeight - 120; line += 44) {
    std::int32_t x = 150;
    while (x < kWidth - 150) {
      const std::int32_t word = 20 + static_cast<std::int32_t>(random() % 90);
      for (std::int32_t dx = 0; dx < word && x + dx < kWidth - 150; ++dx) {
        if ((dx * 5 + static_cast<std::int32_t>(random() % 4)) % 7 > 2) continue;
        const std::int32_t top = line + static_cast<std::int32_t>(random() % 8);
        for (std::int32_t y = top; y < line + 28; ++y) {
          std::memset(raster.pixels.data() +
                          static_cast<std::size_t>(kHeight - 1 - y) * raster.stride +
                          3 * static_cast<std::size_t>(x + dx),
                      30, 3);
        }
      }
      x += word + 14;
    }
  }
  return raster;
}

// A texture of random bars in patches, the kind a pattern matcher stacks now and then.
Raster BarTexture() {
  constexpr std::int32_t kSide = 1400;
  Raster raster = testing::SolidRaster(kSide, kSide, 200, 200, 200);
  std::mt19937 random(9);
  for (std::int32_t y = 0; y < kSide; ++y) {
    std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y) * raster.stride;
    for (std::int32_t x = 0; x < kSide; ++x) {
      const std::uint32_t patch = static_cast<std::uint32_t>((x / 70) * 31 + (y / 70) * 17);
      const bool dark = ((x * (3 + patch % 5)) / (2 + patch % 3)) % 3 == 0;
      std::memset(row + 3 * static_cast<std::size_t>(x),
                  dark ? 40 : 190 + static_cast<int>(random() % 20), 3);
    }
  }
  return raster;
}

void BM_NoiseWithoutSymbol(benchmark::State& state) {
  Recognize(state, Noise(static_cast<std::int32_t>(state.range(0))), state.range(1) != 0);
}
BENCHMARK(BM_NoiseWithoutSymbol)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({7000, 0})
    ->Args({7000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_TextPageWithoutSymbol(benchmark::State& state) {
  Recognize(state, TextPage(), state.range(0) != 0);
}
BENCHMARK(BM_TextPageWithoutSymbol)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextureWithoutSymbol(benchmark::State& state) {
  Recognize(state, BarTexture(), state.range(0) != 0);
}
BENCHMARK(BM_TextureWithoutSymbol)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
