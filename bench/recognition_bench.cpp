// The whole recognition on a 2000 × 1500 photo-like picture, with and without a symbol, beside
// Qt's decoding of the same picture as a JPEG; the memcpy baseline is BM_MemcpyFramedRaster.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "app/picture_loading.h"
#include "recognizer/driver/brightness.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"
#include "recognizer/locate/grey_plane.h"
#include "recognizer/locate/pdf417.h"
#include "recognizer/locate/recognition_pass.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

// A textured desk with a white label on it, lit unevenly; the label carries a symbol when asked.
QImage PhotoLikePicture(bool withSymbol) {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  std::mt19937 random(17);
  const int labelLeft = 400, labelTop = 350, labelWidth = 1200, labelHeight = 800;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const bool onLabel = x >= labelLeft && x < labelLeft + labelWidth && y >= labelTop &&
                           y < labelTop + labelHeight;
      const int light = static_cast<int>(12 * std::sin(x / 400.0 + y / 700.0));
      const int grain = static_cast<int>(random() % 13) - 6;
      const int shade =
          onLabel ? 228 + light + grain
                  : 90 + static_cast<int>(30 * std::sin(x / 37.0) * std::cos(y / 53.0)) + grain;
      row[3 * x] = static_cast<std::uint8_t>(shade - 8);
      row[3 * x + 1] = static_cast<std::uint8_t>(shade);
      row[3 * x + 2] = static_cast<std::uint8_t>(shade + 6);
    }
  }
  if (!withSymbol) return image;
  testing::SymbolRequest request;
  request.data = testing::Bytes("KELVARO BENCHMARK PICTURE 0123456789 shipping label 42/17");
  request.columns = 10;
  request.securityLevel = 4;
  const testing::ModuleRows symbol = testing::EncodePdf417(request);
  const int module = 4;
  const int rowHeight = 12;
  const int left = (kWidth - symbol.width * module) / 2;
  const int top = (kHeight - symbol.rows * rowHeight) / 2;
  for (int y = top; y < top + symbol.rows * rowHeight; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = left; x < left + symbol.width * module; ++x) {
      if (symbol.Dark((y - top) / rowHeight, (x - left) / module)) std::memset(row + 3 * x, 30, 3);
    }
  }
  return image;
}

QByteArray Jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

void BM_QtDecodeJpeg2000x1500(benchmark::State& state) {
  const QByteArray jpeg = Jpeg(PhotoLikePicture(true));
  for (auto _ : state) {
    const LoadedPicture picture = DecodePicture(jpeg);
    benchmark::DoNotOptimize(picture.image.constBits());
  }
}
BENCHMARK(BM_QtDecodeJpeg2000x1500)->Unit(benchmark::kMillisecond);

void RecognizeRaster(benchmark::State& state, bool withSymbol) {
  const LoadedPicture picture = DecodePicture(Jpeg(PhotoLikePicture(withSymbol)));
  const Raster raster = ExportRaster(picture.image);
  std::int32_t result = 0;
  for (auto _ : state) {
    MemoryPlatform platform(raster);
    result = RunRecognition(platform);
    state.counters["attempts"] = static_cast<double>(platform.attempts.size());
  }
  state.counters["recognized"] = result == kRecognized ? 1 : 0;
}

// The first attempt's pass alone, as the driver runs it: on the framed desk picture with a
// grey plane whose rows are all still to be worked out.
void BM_FirstPassOnDeskPicture(benchmark::State& state) {
  const LoadedPicture picture = DecodePicture(Jpeg(PhotoLikePicture(true)));
  const Raster raster = ExportRaster(picture.image);
  PDF417 object;
  std::uint64_t brightestSum = 0;
  object.image = AddWhiteBorder(testing::OwnedImageBuffer(raster), brightestSum);
  SetThreshold(object, static_cast<std::uint8_t>(MeanBrightness(
                           brightestSum, object.image.width, object.image.height)));
  object.grey = MakeGreyPlane(object.image);
  std::int32_t status = -1;
  for (auto _ : state) {
    std::fill(object.grey.rowFilled.begin(), object.grey.rowFilled.end(), std::uint8_t{0});
    status = RecognitionPass(object, kPassRowStep, kPassSampleLineCount);
    benchmark::DoNotOptimize(object.cells.data());
  }
  if (status != 0) state.SkipWithError("the pass did not read the symbol");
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

}  // namespace
}  // namespace kelvaro
