// The driver's raster operations on a 2000 × 1500 picture, beside a plain memcpy of the same
// framed raster as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "recognizer/image/brightness.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/image/raster.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kWidth = 2000;
constexpr std::int32_t kHeight = 1500;

Raster GreyPicture() {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(kWidth));
  Raster picture(kWidth, kHeight, stride);
  std::uint8_t* pixels = picture.pixels();
  for (std::int32_t i = 0; i < stride * kHeight; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  return picture;
}

void BM_MemcpyFramedRaster(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(StrideForWidth(kWidth + 20)) * (kHeight + 20);
  std::vector<std::uint8_t> source(size, 1), destination(size);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), size);
    benchmark::DoNotOptimize(destination.data());
  }
}
BENCHMARK(BM_MemcpyFramedRaster);

void BM_AddWhiteBorder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Raster picture = GreyPicture();
    state.ResumeTiming();
    Raster framed = AddWhiteBorder(std::move(picture));
    benchmark::DoNotOptimize(framed.pixels());
  }
}
BENCHMARK(BM_AddWhiteBorder);

// The driver's framing, which also takes the brightness sum while each row is at hand.
void BM_AddWhiteBorderWithBrightness(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Raster picture = GreyPicture();
    state.ResumeTiming();
    std::uint64_t brightestSum = 0;
    Raster framed = AddWhiteBorder(std::move(picture), brightestSum);
    benchmark::DoNotOptimize(framed.pixels());
    benchmark::DoNotOptimize(brightestSum);
  }
}
BENCHMARK(BM_AddWhiteBorderWithBrightness);

void BM_CopyRaster(benchmark::State& state) {
  Raster framed = AddWhiteBorder(GreyPicture());
  for (auto _ : state) {
    Raster copy = CopyRaster(framed);
    benchmark::DoNotOptimize(copy.pixels());
  }
}
BENCHMARK(BM_CopyRaster);

void BM_EstimateBrightness(benchmark::State& state) {
  Raster framed = AddWhiteBorder(GreyPicture());
  for (auto _ : state) benchmark::DoNotOptimize(EstimateBrightness(framed));
}
BENCHMARK(BM_EstimateBrightness);

}  // namespace
}  // namespace kelvaro
