// Pictures that only the extended search reads — turned, tilted, mirrored, fine, dim, unevenly
// lit, noisy JPEG — come back with exactly their payload or are refused, never misread.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "kelvaro/work_pool.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

// KELVARO_SWEEP_POOL=N, for a run by hand: every picture is read again with a pool of N threads,
// which must give the same run: result, payload, result text and every extended attempt.
std::unique_ptr<WorkPool> SweepPool() {
  const char* threads = std::getenv("KELVARO_SWEEP_POOL");
  if (threads == nullptr) return nullptr;
  return std::make_unique<WorkPool>(static_cast<std::size_t>(std::atoi(threads)));
}

std::string AttemptLines(const testing::RecordedRead& read) {
  std::string lines;
  for (const ExtendedAttempt& r : read.extendedAttempts) {
    lines += std::to_string(r.index) + " " + std::to_string(r.turn) + (r.mirrored ? "m " : " ") +
             std::to_string(r.scale) + (r.rectified ? "r " : " ") + std::to_string(r.angle) + " " +
             std::to_string(r.threshold) + " " + std::string(r.binarizer) + " " +
             std::to_string(r.rowStep) + " " + std::to_string(r.sampleLineCount) + " " +
             std::to_string(r.passStatus) + " " + std::to_string(r.decodeResult) + "\n";
  }
  return lines;
}

// Reads `picture`, and again on the sweep's pool when there is one.
testing::RecordedRead Recognize(const Raster& picture, WorkPool* pool) {
  testing::RecordedRead read = testing::ReadRecorded(picture);
  if (pool != nullptr) {
    ReadOptions options;
    options.pool = pool;
    const testing::RecordedRead pooled = testing::ReadRecorded(picture, options);
    EXPECT_EQ(pooled.First().status, read.First().status);
    EXPECT_EQ(pooled.First().payload, read.First().payload);
    EXPECT_EQ(pooled.First().resultText, read.First().resultText);
    EXPECT_EQ(AttemptLines(pooled), AttemptLines(read));
  }
  return read;
}

enum class Variant { kTurned, kMirrored, kFine, kLowContrast, kGradient, kCount };
constexpr const char* kVariantNames[] = {"turned", "mirrored", "fine", "low-contrast", "gradient"};

std::vector<std::uint8_t> RandomContent(std::mt19937& random) {
  std::vector<std::uint8_t> data(1 + random() % 180);
  const int kind = static_cast<int>(random() % 3);
  for (std::uint8_t& byte : data) {
    const unsigned r = static_cast<unsigned>(random());
    byte = static_cast<std::uint8_t>(kind == 0 ? 'A' + r % 26 : kind == 1 ? '0' + r % 10 : r % 256);
  }
  return data;
}

int Clamp(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

QImage Degrade(const QImage& clean, Variant variant, std::mt19937& random) {
  const double tilt = (static_cast<int>(random() % 61) - 30) / 10.0;
  double angle = tilt;
  double scale = 0.8 + static_cast<double>(random() % 50) / 100.0;
  if (variant == Variant::kTurned) angle += 90.0 * static_cast<double>(1 + random() % 3);
  if (variant == Variant::kFine) scale = 0.45 + static_cast<double>(random() % 25) / 100.0;
  const QImage source = variant == Variant::kMirrored ? clean.mirrored(false, true) : clean;
  const int side = static_cast<int>((source.width() + source.height()) * scale) + 20;
  QImage turned(side, side, QImage::Format_RGB888);
  turned.fill(Qt::white);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(angle);
    painter.scale(scale, scale);
    painter.drawImage(-source.width() / 2, -source.height() / 2, source);
  }
  const int noise = static_cast<int>(random() % 25);
  const int contrast =
      variant == Variant::kLowContrast ? 25 + static_cast<int>(random() % 30) : 100;
  for (int y = 0; y < turned.height(); ++y) {
    std::uint8_t* row = turned.scanLine(y);
    for (int x = 0; x < turned.width(); ++x) {
      const double light = variant == Variant::kGradient ? 1.0 - 0.8 * x / turned.width() : 1.0;
      for (int c = 0; c < 3; ++c) {
        const int paperLevel = 200;
        int v = paperLevel + (row[3 * x + c] - paperLevel) * contrast / 100;
        v = static_cast<int>(v * light);
        v += static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
        row[3 * x + c] = static_cast<std::uint8_t>(Clamp(v));
      }
    }
  }
  return turned;
}

// The symbol drawn at 2–3 px a module, degraded as `variant` says and saved as JPEG.
Raster DegradedPicture(const testing::ModuleRows& symbol, Variant variant, std::mt19937& random) {
  const int module = 2 + static_cast<int>(random() % 2);
  const int rowHeight = module * (2 + static_cast<int>(random() % 3));
  const QImage picture = Degrade(
      testing::ImageFromRaster(testing::DrawSymbol(symbol, {module, rowHeight, 5 * module})),
      variant, random);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, "JPEG", 50 + static_cast<int>(random() % 45)));
  const LoadedPicture loaded = DecodePicture(jpeg);
  EXPECT_TRUE(loaded) << loaded.failure;
  return loaded ? ExportRaster(loaded.image) : Raster{};
}

TEST(ExtendedDegradedPictures, NoWrongPayloadIsEverReportedAsRecognized) {
  // KELVARO_SWEEP_PICTURES and KELVARO_SWEEP_SEED set a larger or another sweep for a run by hand.
  const char* requested = std::getenv("KELVARO_SWEEP_PICTURES");
  const int pictures = requested != nullptr ? std::atoi(requested) : 50;
  const char* seed = std::getenv("KELVARO_SWEEP_SEED");
  std::mt19937 random(seed != nullptr ? static_cast<std::uint32_t>(std::atol(seed)) : 20261219u);
  int read[static_cast<int>(Variant::kCount)] = {};
  int tried[static_cast<int>(Variant::kCount)] = {};
  int extendedReads = 0;
  const std::unique_ptr<WorkPool> pool = SweepPool();
  for (int i = 0; i < pictures; ++i) {
    const auto variant = static_cast<Variant>(i % static_cast<int>(Variant::kCount));
    const std::vector<std::uint8_t> data = RandomContent(random);
    testing::SymbolRequest request;
    request.data = data;
    request.columns = 1 + static_cast<std::int32_t>(random() % 12);
    request.securityLevel = static_cast<std::int32_t>(random() % 7);
    const Raster picture = DegradedPicture(testing::EncodePdf417(request), variant, random);
    ASSERT_GT(picture.width, 0);
    testing::KeepSweepPicture(picture, "extended", i);
    ++tried[static_cast<int>(variant)];
    const testing::RecordedRead recorded = Recognize(picture, pool.get());
    if (!recorded.Read()) continue;
    EXPECT_EQ(recorded.First().payload, data)
        << "picture " << i << " (" << kVariantNames[static_cast<int>(variant)]
        << "): a wrong payload reported as read";
    ++read[static_cast<int>(variant)];
    if (!recorded.extendedAttempts.empty()) ++extendedReads;
  }
  int total = 0;
  for (int v = 0; v < static_cast<int>(Variant::kCount); ++v) {
    std::printf("%-13s %3d of %3d read\n", kVariantNames[v], read[v], tried[v]);
    total += read[v];
  }
  std::printf("%d of %d read, %d of them by the extended search\n", total, pictures, extendedReads);
  // A search that refused everything would pass the check above; most of these are readable.
  EXPECT_GT(extendedReads, pictures / 3);
}

// Compact symbols (no stop pattern, no right indicator) turned a quarter, a half or three
// quarters: read from their one side on the copy the census turns them back by, or refused.
TEST(ExtendedDegradedPictures, TurnedCompactSymbolsAreReadFromTheirOneSide) {
  // KELVARO_SWEEP_PICTURES sets a larger sweep here too.
  const char* requested = std::getenv("KELVARO_SWEEP_PICTURES");
  const int pictures = requested != nullptr ? std::atoi(requested) : 24;
  std::mt19937 random(20261218u);
  int read = 0;
  const std::unique_ptr<WorkPool> pool = SweepPool();
  for (int i = 0; i < pictures; ++i) {
    testing::SymbolRequest request;
    request.data = RandomContent(random);
    request.columns = 1 + static_cast<std::int32_t>(random() % 12);
    request.securityLevel = 2 + static_cast<std::int32_t>(random() % 5);
    request.compact = true;
    const Raster picture =
        DegradedPicture(testing::EncodePdf417(request), Variant::kTurned, random);
    ASSERT_GT(picture.width, 0);
    testing::KeepSweepPicture(picture, "compact", i);
    const testing::RecordedRead recorded = Recognize(picture, pool.get());
    if (!recorded.Read()) continue;
    EXPECT_EQ(recorded.First().payload, request.data) << "picture " << i << ": a wrong payload";
    ++read;
  }
  std::printf("turned compact: %d of %d read\n", read, pictures);
  EXPECT_GT(read, pictures / 2);
}

}  // namespace
}  // namespace kelvaro
