// The driver's raster operations on a 2000 × 1500 picture, beside a plain memcpy of the same
// framed raster as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kWidth = 2000;
constexpr std::int32_t kHeight = 1500;

ImageBuffer GreyPicture() {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(kWidth));
  ImageBuffer picture{AllocatePixels(stride * kHeight), kWidth, stride, kHeight, 1};
  for (std::int32_t i = 0; i < stride * kHeight; ++i) {
    picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
  }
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
    ImageBuffer picture = GreyPicture();
    state.ResumeTiming();
    ImageBuffer framed = AddWhiteBorder(picture);
    benchmark::DoNotOptimize(framed.pixels);
    ReleaseImageBuffer(framed);
  }
}
BENCHMARK(BM_AddWhiteBorder);

// The driver's framing, which also takes the brightness sum while each row is at hand.
void BM_AddWhiteBorderWithBrightness(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ImageBuffer picture = GreyPicture();
    state.ResumeTiming();
    std::uint64_t brightestSum = 0;
    ImageBuffer framed = AddWhiteBorder(picture, brightestSum);
    benchmark::DoNotOptimize(framed.pixels);
    benchmark::DoNotOptimize(brightestSum);
    ReleaseImageBuffer(framed);
  }
}
BENCHMARK(BM_AddWhiteBorderWithBrightness);

void BM_CopyImageBuffer(benchmark::State& state) {
  ImageBuffer framed = AddWhiteBorder(GreyPicture());
  for (auto _ : state) {
    ImageBuffer copy{};
    CopyImageBuffer(framed, copy);
    benchmark::DoNotOptimize(copy.pixels);
    ReleaseImageBuffer(copy);
  }
  ReleaseImageBuffer(framed);
}
BENCHMARK(BM_CopyImageBuffer);

void BM_EstimateBrightness(benchmark::State& state) {
  ImageBuffer framed = AddWhiteBorder(GreyPicture());
  for (auto _ : state) benchmark::DoNotOptimize(EstimateBrightness(framed));
  ReleaseImageBuffer(framed);
}
BENCHMARK(BM_EstimateBrightness);

}  // namespace
}  // namespace kelvaro
