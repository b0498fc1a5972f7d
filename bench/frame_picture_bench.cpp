// Framing a caller's 2000 × 1500 picture straight from its own pixel format, beside the memcpy
// baseline of image_buffer_bench: what the library pays for taking any layout without a copy.
#include <benchmark/benchmark.h>

#include <vector>

#include "recognizer/image/frame_picture.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kWidth = 2000;
constexpr std::int32_t kHeight = 1500;

void BM_FramePicture(benchmark::State& state) {
  const auto format = static_cast<PixelFormat>(state.range(0));
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(kWidth) * BytesPerPixel(format);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * kHeight));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  const PictureView view{pixels.data(), kWidth, kHeight, stride, format};
  for (auto _ : state) {
    ImageBuffer framed = FramePicture(view);
    benchmark::DoNotOptimize(framed.pixels);
    ReleaseImageBuffer(framed);
  }
}
BENCHMARK(BM_FramePicture)
    ->ArgName("format")
    ->Arg(static_cast<int>(PixelFormat::kBgrBottomUp))
    ->Arg(static_cast<int>(PixelFormat::kRgb))
    ->Arg(static_cast<int>(PixelFormat::kBgra))
    ->Arg(static_cast<int>(PixelFormat::kGrey8));

}  // namespace
}  // namespace kelvaro
