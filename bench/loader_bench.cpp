// JPEG decoding of the 2000 × 1500 photo-like picture: Qt's reader as the window used it, against
// the loader's libjpeg-turbo decoding straight into the driver's raster.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImageReader>
#include <span>

#include "bench/photo_like_picture.h"
#include "loader/picture_file.h"

namespace kelvaro {
namespace {

// What the window's loading did before the loader: Qt's reader, then the 24-bit conversion.
void BM_QtDecodeJpeg2000x1500(benchmark::State& state) {
  QByteArray jpeg = Jpeg(PhotoLikePicture(true));
  for (auto _ : state) {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_QtDecodeJpeg2000x1500)->Unit(benchmark::kMillisecond);

void BM_LoaderDecodeJpeg2000x1500(benchmark::State& state) {
  const QByteArray jpeg = Jpeg(PhotoLikePicture(true));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                            static_cast<std::size_t>(jpeg.size()));
  for (auto _ : state) {
    const PictureLoad loaded = DecodePicture(bytes);
    benchmark::DoNotOptimize(loaded.picture.pixels.data());
  }
}
BENCHMARK(BM_LoaderDecodeJpeg2000x1500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvaro
