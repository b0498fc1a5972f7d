// Degraded pictures: scaled, slightly turned, noisy and JPEG-compressed symbols must come back
// with exactly their payload or be refused — never with a wrong payload reported as success.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <random>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

QImage Degrade(const QImage& clean, std::mt19937& random) {
  const double scale = 0.8 + static_cast<double>(random() % 60) / 100.0;
  const double angle = (static_cast<int>(random() % 41) - 20) / 10.0;
  QImage turned(clean.size() * 1.3, QImage::Format_RGB888);
  turned.fill(Qt::white);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    painter.rotate(angle);
    painter.scale(scale, scale);
    painter.drawImage(-clean.width() / 2, -clean.height() / 2, clean);
  }
  const int noise = static_cast<int>(random() % 40);
  for (int y = 0; y < turned.height(); ++y) {
    std::uint8_t* row = turned.scanLine(y);
    for (int x = 0; x < turned.width() * 3; ++x) {
      const int v =
          row[x] + static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
      row[x] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  return turned;
}

TEST(DegradedPictures, NoWrongPayloadIsEverReportedAsRecognized) {
  std::mt19937 random(20261218);
  int read = 0;
  int refused = 0;
  constexpr int kPictures = 120;
  for (int i = 0; i < kPictures; ++i) {
    const int kind = static_cast<int>(random() % 4);
    std::vector<std::uint8_t> data(1 + random() % 250);
    for (std::uint8_t& byte : data) {
      const unsigned r = static_cast<unsigned>(random());
      const std::string letters = "ABCDEFGHIJ KLMNOPQRSTUVWXYZ";
      switch (kind) {
        case 0:
          byte = static_cast<std::uint8_t>(letters[r % letters.size()]);
          break;
        case 1:
          byte = static_cast<std::uint8_t>(32 + r % 95);
          break;
        case 2:
          byte = static_cast<std::uint8_t>('0' + r % 10);
          break;
        default:
          byte = static_cast<std::uint8_t>(r % 256);
          break;
      }
    }
    testing::SymbolRequest request;
    request.data = data;
    request.columns = 1 + static_cast<std::int32_t>(random() % 30);
    request.securityLevel = static_cast<std::int32_t>(random() % 9);
    const testing::ModuleRows symbol = testing::EncodePdf417(request);
    const int module = 2 + static_cast<int>(random() % 3);
    int rowHeight = module * (2 + static_cast<int>(random() % 4));
    if (symbol.rows * rowHeight < 40) rowHeight = (40 + symbol.rows - 1) / symbol.rows;
    const QImage picture = Degrade(
        testing::ImageFromRaster(testing::DrawSymbol(symbol, {module, rowHeight, 6 * module})),
        random);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 40 + static_cast<int>(random() % 50)));
    const LoadedPicture loaded = DecodePicture(jpeg);
    ASSERT_TRUE(loaded) << loaded.failure;
    MemoryPlatform platform(ExportRaster(loaded.image));
    if (RunRecognition(platform) != kRecognized) {
      ++refused;
      continue;
    }
    EXPECT_EQ(platform.payload, data) << "picture " << i << ": a wrong payload reported as read";
    ++read;
  }
  // Most of them are still readable; a reader that refused everything would pass the check above.
  EXPECT_GT(read, kPictures / 2) << refused << " refused";
}

}  // namespace
}  // namespace kelvaro
