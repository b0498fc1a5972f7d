// Degraded pictures: scaled, slightly turned, noisy and JPEG-compressed symbols must come back
// with exactly their payload or be refused — never with a wrong payload reported as success.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "tests/e2e/degrade.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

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
    const QImage picture = testing::Degrade(
        testing::ImageFromRaster(testing::DrawSymbol(symbol, {module, rowHeight, 6 * module})),
        random);
    const LoadedPicture loaded =
        testing::ThroughJpeg(picture, 40 + static_cast<int>(random() % 50));
    ASSERT_TRUE(loaded) << loaded.failure;
    testing::KeepSweepPicture(loaded.image, "degraded", i);
    const testing::RecordedRead recorded = testing::ReadRecorded(ExportRaster(loaded.image));
    if (!recorded.Read()) {
      ++refused;
      continue;
    }
    EXPECT_EQ(recorded.First().payload, data)
        << "picture " << i << ": a wrong payload reported as read";
    ++read;
  }
  // Most of them are still readable; a reader that refused everything would pass the check above.
  EXPECT_GT(read, kPictures / 2) << refused << " refused";
}

}  // namespace
}  // namespace kelvaro
