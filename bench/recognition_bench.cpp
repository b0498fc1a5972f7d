// The whole recognition on a 2000 × 1500 photo-like picture, with and without a symbol; the
// memcpy baseline is BM_MemcpyFramedRaster.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/picture_loading.h"
#include "bench/photo_like_picture.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/attempt_schedule.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

void RecognizeRaster(benchmark::State& state, bool withSymbol, bool exact = false) {
  const LoadedPicture picture = DecodePicture(Jpeg(PhotoLikePicture(withSymbol)));
  const Raster raster = ExportRaster(picture.image);
  ReadOptions options;
  options.exact = exact;
  bool read = false;
  for (auto _ : state) {
    const testing::RecordedRead recorded = testing::ReadRecorded(raster, options);
    read = recorded.Read();
    state.counters["attempts"] = static_cast<double>(recorded.attempts.size());
    state.counters["extended"] = static_cast<double>(recorded.extendedAttempts.size());
  }
  state.counters["recognized"] = read ? 1 : 0;
}

// The first attempt's pass alone, as the driver runs it: on the framed desk picture with a
// grey plane whose rows are all still to be worked out.
void BM_FirstPassOnDeskPicture(benchmark::State& state) {
  const LoadedPicture picture = DecodePicture(Jpeg(PhotoLikePicture(true)));
  const Raster raster = ExportRaster(picture.image);
  PDF417 object;
  std::uint64_t brightestSum = 0;
  object.image = AddWhiteBorder(testing::OwnedImageBuffer(raster), brightestSum);
  SetThreshold(object, static_cast<std::uint8_t>(
                           MeanBrightness(brightestSum, object.image.width, object.image.height)));
  object.grey = MakeGreyPlane(object.image);
  PassStatus status = PassStatus::kThrew;
  for (auto _ : state) {
    std::fill(object.grey.rowFilled.begin(), object.grey.rowFilled.end(), std::uint8_t{0});
    status = RecognitionPass(object, kPassRowStep, kPassSampleLineCount);
    benchmark::DoNotOptimize(object.matrix.cells.data());
  }
  if (status != PassStatus::kRead) state.SkipWithError("the pass did not read the symbol");
}
BENCHMARK(BM_FirstPassOnDeskPicture)->Unit(benchmark::kMillisecond);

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
