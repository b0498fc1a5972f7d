// What the extended search costs: a picture without a symbol with and without it (the twenty
// attempts alone), a symbol turned sideways, upside down or tilted beside the same upright, an
// unread photo with and without a pool, labels of 1 px modules that only the search reads, and
// pictures without a symbol of several kinds (noise up to 49 megapixels, a text page, a texture).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "kelvaro/work_pool.h"
#include "loader/picture_file.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/pattern_census.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

std::uint8_t* PixelAt(Raster& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels.data() +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
         3 * static_cast<std::size_t>(x);
}

// A grey desk with wood-like grain and a few printed lines of text-like strokes: busy enough to
// give a pattern matcher something, with no symbol in it.
Raster DeskWithoutSymbol() {
  constexpr std::int32_t kWidth = 1600;
  constexpr std::int32_t kHeight = 1200;
  Raster raster = testing::SolidRaster(kWidth, kHeight, 200, 200, 200);
  std::mt19937 random(5);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const bool stroke = (y / 14) % 3 == 0 && (x * 7 + y) % 23 < 4 && x > 200 && x < 1400;
      const int grain = static_cast<int>(25 * std::sin(x / 31.0 + std::sin(y / 90.0) * 3));
      const int shade = stroke ? 40 : 150 + grain + static_cast<int>(random() % 11) - 5;
      std::memset(PixelAt(raster, x, y), shade, 3);
    }
  }
  return raster;
}

void Recognize(benchmark::State& state, const Raster& raster, bool exact) {
  ReadOptions options;
  options.exact = exact;
  bool read = false;
  for (auto _ : state) {
    const testing::RecordedRead recorded = testing::ReadRecorded(raster, options);
    read = recorded.Read();
    state.counters["extended"] = static_cast<double>(recorded.extendedAttempts.size());
  }
  state.counters["recognized"] = read ? 1 : 0;
}

void BM_NoSymbolDefault(benchmark::State& state) {
  Recognize(state, DeskWithoutSymbol(), false);
}
BENCHMARK(BM_NoSymbolDefault)->Unit(benchmark::kMillisecond);

void BM_NoSymbolExact(benchmark::State& state) {
  Recognize(state, DeskWithoutSymbol(), true);
}
BENCHMARK(BM_NoSymbolExact)->Unit(benchmark::kMillisecond);

// The same symbol drawn upright or turned a quarter or a half: the raster's pixels permuted.
Raster Symbol(std::int32_t turn) {
  testing::SymbolRequest request;
  request.data = testing::Bytes("SIDEWAYS LABEL 0123456789 kelvaro extended search");
  request.columns = 6;
  request.securityLevel = 3;
  Raster upright =
      testing::DrawSymbol(testing::EncodePdf417(request), testing::DrawRequest{3, 9, 40});
  if (turn == 0) return upright;
  const bool quarter = turn == 90;
  const std::int32_t width = quarter ? upright.height : upright.width;
  const std::int32_t height = quarter ? upright.width : upright.height;
  Raster turned = testing::SolidRaster(width, height, 255, 255, 255);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t sx = quarter ? y : upright.width - 1 - x;
      const std::int32_t sy = quarter ? upright.height - 1 - x : upright.height - 1 - y;
      std::memcpy(PixelAt(turned, x, y), PixelAt(upright, sx, sy), 3);
    }
  }
  return turned;
}

void BM_SymbolUpright(benchmark::State& state) {
  Recognize(state, Symbol(0), false);
}
BENCHMARK(BM_SymbolUpright)->Unit(benchmark::kMillisecond);

void BM_SymbolTurned90(benchmark::State& state) {
  Recognize(state, Symbol(90), false);
}
BENCHMARK(BM_SymbolTurned90)->Unit(benchmark::kMillisecond);

// The twenty failed attempts alone on the turned symbol: what a sideways read must pay first.
void BM_SymbolTurned90Exact(benchmark::State& state) {
  Recognize(state, Symbol(90), true);
}
BENCHMARK(BM_SymbolTurned90Exact)->Unit(benchmark::kMillisecond);

void BM_SymbolTurned180(benchmark::State& state) {
  Recognize(state, Symbol(180), false);
}
BENCHMARK(BM_SymbolTurned180)->Unit(benchmark::kMillisecond);

// The same symbol tilted between the quarter turns, which a copy turned upright reads, and what the
// tilt probe alone costs on the picture without a symbol.
Raster Tilted(const Raster& upright, double degrees) {
  ImageBuffer source = testing::OwnedImageBuffer(upright);
  ImageBuffer turned = RotatedCopy(source, degrees);
  ReleaseImageBuffer(source);
  Raster tilted = testing::SolidRaster(turned.width, turned.height, 255, 255, 255);
  for (std::int32_t y = 0; y < turned.height; ++y) {
    std::memcpy(
        PixelAt(tilted, 0, y),
        turned.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(turned.stride),
        3 * static_cast<std::size_t>(turned.width));
  }
  ReleaseImageBuffer(turned);
  return tilted;
}

// The argument is the tilt in degrees.
void BM_SymbolTilted(benchmark::State& state) {
  Recognize(state, Tilted(Symbol(0), static_cast<double>(state.range(0))), false);
}
BENCHMARK(BM_SymbolTilted)->Arg(30)->Arg(60)->Arg(135)->Arg(210)->Unit(benchmark::kMillisecond);

void BM_SymbolTiltedExact(benchmark::State& state) {
  Recognize(state, Tilted(Symbol(0), static_cast<double>(state.range(0))), true);
}
BENCHMARK(BM_SymbolTiltedExact)
    ->Arg(30)
    ->Arg(60)
    ->Arg(135)
    ->Arg(210)
    ->Unit(benchmark::kMillisecond);

void BM_TiltProbeNoSymbol(benchmark::State& state) {
  ImageBuffer picture = testing::OwnedImageBuffer(DeskWithoutSymbol());
  for (auto _ : state) benchmark::DoNotOptimize(EstimateTilt(picture));
  ReleaseImageBuffer(picture);
}
BENCHMARK(BM_TiltProbeNoSymbol)->Unit(benchmark::kMillisecond);

// The census that decides whether the search runs at all, on the same desk.
void BM_PatternCensusNoSymbol(benchmark::State& state) {
  ImageBuffer picture = testing::OwnedImageBuffer(DeskWithoutSymbol());
  PatternCensus census;
  for (auto _ : state) benchmark::DoNotOptimize(census = TakePatternCensus(picture, 128));
  std::int32_t stacked = 0;
  std::int32_t inverted = 0;
  for (const auto& counts : census.stacked) stacked += counts[0] + counts[1];
  for (const auto& counts : census.inverted) inverted += std::min(counts[0], counts[1]);
  state.counters["stacked"] = stacked;
  state.counters["inverted"] = inverted;
  ReleaseImageBuffer(picture);
}
BENCHMARK(BM_PatternCensusNoSymbol)->Unit(benchmark::kMillisecond);

// A corpus photo whose symbol the search outlines again and again but never reads: every route
// runs (108 extended attempts, 30 one-sided), alone and with a pool of Arg threads.
void BM_UnreadPhoto(benchmark::State& state) {
  LoadedRaster loaded = LoadPictureFile(std::string(KELVARO_CORPUS_DIR) + "/0038-photo3-long.jpg");
  if (!loaded) {
    state.SkipWithError("the corpus photo is missing");
    return;
  }
  std::unique_ptr<WorkPool> pool;
  if (state.range(0) > 0)
    pool = std::make_unique<WorkPool>(static_cast<std::size_t>(state.range(0)));
  ReadOptions options;
  options.pool = pool.get();
  bool read = false;
  for (auto _ : state) {
    const testing::RecordedRead recorded = testing::ReadRecorded(loaded.raster, options);
    read = recorded.Read();
    state.counters["extended"] = static_cast<double>(recorded.extendedAttempts.size());
  }
  state.counters["recognized"] = read ? 1 : 0;
}
BENCHMARK(BM_UnreadPhoto)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    std::uint8_t* row = raster.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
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
                          static_cast<std::size_t>(kHeight - 1 - y) *
                              static_cast<std::size_t>(raster.stride) +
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
    std::uint8_t* row = raster.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (std::int32_t x = 0; x < kSide; ++x) {
      const std::uint32_t patch = static_cast<std::uint32_t>((x / 70) * 31 + (y / 70) * 17);
      const bool dark =
          ((static_cast<std::uint32_t>(x) * (3 + patch % 5)) / (2 + patch % 3)) % 3 == 0;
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
