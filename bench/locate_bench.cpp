// The locator half of a recognition pass on a 2000 × 1500 picture holding a symbol, beside a
// memcpy of the same framed raster as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/outline.h"
#include "recognizer/pass/pdf417.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kWidth = 2000;
constexpr std::int32_t kHeight = 1500;
constexpr std::int32_t kRowStep = 20;

// A shaded background with the symbol pasted in the middle, framed as the driver frames it.
ImageBuffer FramedPictureWithSymbol() {
  const testing::ModuleRows symbol = testing::EncodePdf417(
      {testing::Bytes("Kelvaro benchmark: one symbol in a large picture, located in one pass."), 8,
       3, 0});
  const Raster drawn = testing::DrawSymbol(symbol, {3, 9, 20});
  const auto stride = static_cast<std::int32_t>(StrideForWidth(kWidth));
  ImageBuffer picture{AllocatePixels(std::int64_t{stride} * kHeight), kWidth, stride, kHeight, 1};
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* p = picture.pixels + y * stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(170 + (x + y) % 60);
      p[1] = static_cast<std::uint8_t>(180 + (x / 7 + y / 5) % 50);
      p[2] = static_cast<std::uint8_t>(160 + (x * y) % 70);
    }
  }
  const std::int32_t left = (kWidth - drawn.width) / 2;
  const std::int32_t bottom = (kHeight - drawn.height) / 2;
  for (std::int32_t y = 0; y < drawn.height; ++y) {
    std::memcpy(picture.pixels + (bottom + y) * stride + 3 * left,
                drawn.pixels.data() + y * drawn.stride, static_cast<std::size_t>(3 * drawn.width));
  }
  return AddWhiteBorder(picture);
}

std::size_t RasterBytes(const ImageBuffer& image) {
  return static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
}

void BM_MemcpyFramedPicture(benchmark::State& state) {
  ImageBuffer framed = FramedPictureWithSymbol();
  std::vector<std::uint8_t> destination(RasterBytes(framed));
  for (auto _ : state) {
    std::memcpy(destination.data(), framed.pixels, destination.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(destination.size()));
  ReleaseImageBuffer(framed);
}
BENCHMARK(BM_MemcpyFramedPicture)->Unit(benchmark::kMillisecond);

// Each iteration restores the unbinarized picture outside the timed part, as the driver does
// between attempts.
template <typename Stage>
void RunOnFreshPicture(benchmark::State& state, Stage stage) {
  ImageBuffer pristine = FramedPictureWithSymbol();
  PDF417 object;
  CopyImageBuffer(pristine, object.image);
  const std::size_t bytes = RasterBytes(pristine);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(object.image.pixels, pristine.pixels, bytes);
    state.ResumeTiming();
    stage(object);
    benchmark::ClobberMemory();
  }
  ReleaseImageBuffer(pristine);
}

void BM_Binarize(benchmark::State& state) {
  RunOnFreshPicture(state, [](PDF417& object) {
    Binarize(object.image, object.grey, object.threshold, object.stop);
  });
}
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond);

void BM_LocateOutline(benchmark::State& state) {
  PassStatus status = PassStatus::kThrew;
  RunOnFreshPicture(state, [&status](PDF417& object) {
    const RunReader reader{Binarize(object.image, object.grey, object.threshold, object.stop),
                           object.runs, object.stop};
    EdgeLines lines;
    status = LocateOutline(reader, object.candidateTable, object.outline, kRowStep, lines);
    benchmark::DoNotOptimize(lines);
  });
  if (status != PassStatus::kRead) state.SkipWithError("the symbol was not located");
}
BENCHMARK(BM_LocateOutline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
