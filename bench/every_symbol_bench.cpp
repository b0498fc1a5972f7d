// What asking for every symbol costs (maxSymbols 64, as the window and kelvaro-cli --all ask)
// beside asking for one: a picture of one symbol upright or turned, pictures without a symbol
// (a white page, grey noise), a photo whose symbol no route reads, and a sheet of two for the
// work a second symbol brings.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "loader/picture_file.h"
#include "tests/support/picture_views.h"
#include "tests/support/symbol_sheet.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kEverySymbol = 64;

testing::SymbolRequest Label(const char* text) {
  testing::SymbolRequest request;
  request.data = testing::Bytes(text);
  request.columns = 5;
  request.securityLevel = 3;
  return request;
}

// The label in the middle of a white 1200 × 900 page, upright or turned a quarter.
Picture OneSymbol(bool quarter) {
  const Picture symbol =
      testing::DrawSymbol(testing::EncodePdf417(Label("ONE LABEL ON A PAGE 0123456789")),
                          testing::DrawRequest{3, 9, 0});
  Picture page = testing::SolidRaster(1200, 900, 255, 255, 255);
  const std::int32_t w = quarter ? symbol.height : symbol.width;
  const std::int32_t h = quarter ? symbol.width : symbol.height;
  const std::int32_t left = (page.width - w) / 2, top = (page.height - h) / 2;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t sx = quarter ? y : x;
      const std::int32_t sy = quarter ? symbol.height - 1 - x : y;
      std::memcpy(page.pixels.data() + static_cast<std::ptrdiff_t>(top + y) * page.stride +
                      3 * static_cast<std::ptrdiff_t>(left + x),
                  symbol.pixels.data() + static_cast<std::ptrdiff_t>(sy) * symbol.stride +
                      3 * static_cast<std::ptrdiff_t>(sx),
                  3);
    }
  }
  return page;
}

// Grey noise: the pattern matchers find now and then a pattern, no symbol.
Picture Noise() {
  Picture raster = testing::SolidRaster(1200, 900, 255, 255, 255);
  std::mt19937 random(23);
  for (std::uint8_t& byte : raster.pixels) byte = static_cast<std::uint8_t>(random() % 256);
  return raster;
}

Picture TwoSymbols() {
  std::vector<testing::SheetSymbol> symbols(2);
  symbols[0].request = Label("FIRST OF TWO LABELS 0123");
  symbols[1].request = Label("SECOND OF TWO LABELS 4567");
  testing::SheetLayout layout;
  layout.across = 2;
  return testing::DrawSheet(symbols, layout);
}

// Arg 0: one symbol asked for; 1: every symbol. Counts the symbols read, so that a read that
// went wrong shows in the table.
void Read(benchmark::State& state, const Picture& raster) {
  const testing::HeldPicture held = testing::LayOut(raster, {PixelFormat::kBgrBottomUp});
  ReadOptions options;
  options.maxSymbols = state.range(0) == 0 ? 1 : kEverySymbol;
  std::size_t read = 0;
  for (auto _ : state) {
    const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
    read = 0;
    for (const ReadResult& r : results) read += r.status == ReadStatus::kRead ? 1 : 0;
    benchmark::DoNotOptimize(read);
  }
  state.counters["read"] = static_cast<double>(read);
}

void BM_EveryOneSymbolUpright(benchmark::State& state) {
  Read(state, OneSymbol(false));
}
BENCHMARK(BM_EveryOneSymbolUpright)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EveryOneSymbolTurned90(benchmark::State& state) {
  Read(state, OneSymbol(true));
}
BENCHMARK(BM_EveryOneSymbolTurned90)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EveryWhitePage(benchmark::State& state) {
  Read(state, testing::SolidRaster(1200, 900, 255, 255, 255));
}
BENCHMARK(BM_EveryWhitePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EveryNoise(benchmark::State& state) {
  Read(state, Noise());
}
BENCHMARK(BM_EveryNoise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EveryTwoSymbols(benchmark::State& state) {
  Read(state, TwoSymbols());
}
BENCHMARK(BM_EveryTwoSymbols)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A corpus photo whose one symbol no route reads: every symbol asked for, the census shows that
// one symbol's sides alone.
void BM_EveryUnreadPhoto(benchmark::State& state) {
  const PictureLoad loaded =
      LoadPictureFile(std::string(KELVARO_CORPUS_DIR) + "/0038-photo3-long.jpg");
  if (!loaded) {
    state.SkipWithError("the corpus photo is missing");
    return;
  }
  Read(state, loaded.picture);
}
BENCHMARK(BM_EveryUnreadPhoto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
