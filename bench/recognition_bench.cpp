// The whole recognition on a 2000 × 1500 photo-like picture, with and without a symbol; the
// memcpy baseline is BM_MemcpyFramedRaster.
#include <benchmark/benchmark.h>

#include "app/picture_loading.h"
#include "bench/photo_like_picture.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"

namespace kelvaro {
namespace {

void RecognizeRaster(benchmark::State& state, bool withSymbol, bool exact = false) {
  const LoadedPicture picture = DecodePicture(Jpeg(PhotoLikePicture(withSymbol)));
  const Raster raster = ExportRaster(picture.image);
  std::int32_t result = 0;
  for (auto _ : state) {
    MemoryPlatform platform(raster);
    platform.exact = exact;
    result = RunRecognition(platform);
    state.counters["attempts"] = static_cast<double>(platform.attempts.size());
    state.counters["extended"] = static_cast<double>(platform.extendedAttempts.size());
  }
  state.counters["recognized"] = result == kRecognized ? 1 : 0;
}

void BM_RunRecognitionWithSymbol(benchmark::State& state) {
  RecognizeRaster(state, true);
}
BENCHMARK(BM_RunRecognitionWithSymbol)->Unit(benchmark::kMillisecond);

void BM_RunRecognitionWithoutSymbol(benchmark::State& state) {
  RecognizeRaster(state, false);
}
BENCHMARK(BM_RunRecognitionWithoutSymbol)->Unit(benchmark::kMillisecond);

// The twenty attempts alone (kelvaro-cli --exact) on the same picture.
void BM_RunRecognitionWithoutSymbolExact(benchmark::State& state) {
  RecognizeRaster(state, false, true);
}
BENCHMARK(BM_RunRecognitionWithoutSymbolExact)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
