// Symbols tilted between the quarter turns: read upright from the angle the probe finds, their
// corners mapped back onto the picture, and never misread over a sweep of angles and damage.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "kelvaro/work_pool.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

struct Tilted {
  QImage picture;
  std::array<QPointF, 4> corners;  // top left, top right, bottom right, bottom left
};

// `clean` turned clockwise by `degrees` about its centre onto a white picture that holds it.
Tilted Turn(const QImage& clean, double degrees, std::int32_t margin) {
  QTransform turn;
  turn.rotate(degrees);
  const QRectF bounds = turn.mapRect(QRectF(0, 0, clean.width(), clean.height()));
  QTransform place = turn * QTransform::fromTranslate(-bounds.left() + 10, -bounds.top() + 10);
  Tilted tilted{QImage(static_cast<int>(bounds.width()) + 20,
                       static_cast<int>(bounds.height()) + 20, QImage::Format_RGB888),
                {}};
  tilted.picture.fill(Qt::white);
  {
    QPainter painter(&tilted.picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(place);
    painter.drawImage(0, 0, clean);
  }
  const double right = clean.width() - margin;
  const double bottom = clean.height() - margin;
  tilted.corners = {place.map(QPointF(margin, margin)), place.map(QPointF(right, margin)),
                    place.map(QPointF(right, bottom)), place.map(QPointF(margin, bottom))};
  return tilted;
}

QImage Symbol(const testing::ModuleRows& symbol, std::int32_t module, std::int32_t rowHeight,
              std::int32_t margin) {
  return testing::ImageFromRaster(testing::DrawSymbol(symbol, {module, rowHeight, margin}));
}

struct Read {
  ReadResult result;
  std::vector<ExtendedAttempt> extended;
};

bool SameAttempt(const ExtendedAttempt& a, const ExtendedAttempt& b) {
  return a.index == b.index && a.turn == b.turn && a.mirrored == b.mirrored && a.scale == b.scale &&
         a.rectified == b.rectified && a.threshold == b.threshold && a.binarizer == b.binarizer &&
         a.rowStep == b.rowStep && a.sampleLineCount == b.sampleLineCount &&
         a.passStatus == b.passStatus && a.decodeResult == b.decodeResult && a.angle == b.angle;
}

Read ReadImage(const QImage& image, WorkPool* pool = nullptr) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Read read;
  ReadOptions options;
  options.pool = pool;
  options.onExtendedAttempt = [&read](const ExtendedAttempt& a) { read.extended.push_back(a); };
  read.result = ReadBarcodes(PictureView{rgb.constBits(), rgb.width(), rgb.height(),
                                         rgb.bytesPerLine(), PixelFormat::kRgb},
                             options)
                    .at(0);
  return read;
}

// KELVARO_SWEEP_POOL=N, for a run by hand: the sweep reads every picture again with a pool of N
// threads, which must give the same read and the same extended attempts.
std::unique_ptr<WorkPool> SweepPool() {
  const char* threads = std::getenv("KELVARO_SWEEP_POOL");
  if (threads == nullptr) return nullptr;
  return std::make_unique<WorkPool>(static_cast<std::size_t>(std::atoi(threads)));
}

void ExpectAlikeWithAPool(const QImage& image, const Read& alone, WorkPool* pool) {
  if (pool == nullptr) return;
  const Read pooled = ReadImage(image, pool);
  EXPECT_EQ(pooled.result, alone.result);
  EXPECT_TRUE(std::equal(pooled.extended.begin(), pooled.extended.end(), alone.extended.begin(),
                         alone.extended.end(), SameAttempt));
}

// How far apart two directions are, in degrees, 0 to 180.
double AngleBetween(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

TEST(AnyAngle, TiltedSymbolsAreReadUprightWithTheirCornersOnThePicture) {
  struct Case {
    double degrees;
    std::int32_t columns;
    std::int32_t module;
  };
  // The probe's own angles, one from each other quarter, and tilts between its steps.
  const Case cases[] = {{15, 4, 3},  {30, 6, 3}, {45, 3, 3},  {60, 5, 3},  {120, 4, 3}, {225, 6, 3},
                        {300, 3, 3}, {37, 4, 3}, {-22, 5, 3}, {190, 4, 3}, {260, 4, 3}, {52, 4, 3}};
  for (const Case& c : cases) {
    testing::SymbolRequest request;
    request.data = testing::Bytes("TILTED " + std::to_string(c.degrees) + " kelvaro 0123456789");
    request.columns = c.columns;
    request.securityLevel = 3;
    const std::int32_t margin = 8 * c.module;
    const Tilted tilted = Turn(
        Symbol(testing::EncodePdf417(request), c.module, 3 * c.module, margin), c.degrees, margin);
    const Read read = ReadImage(tilted.picture);
    SCOPED_TRACE(c.degrees);
    ASSERT_EQ(read.result.status, ReadStatus::kRead);
    EXPECT_EQ(read.result.payload, request.data);
    // Small tilts the twenty attempts may read themselves.
    if (read.result.extendedAttempt < 0) continue;
    // The copy that read it was turned back by the tilt within a step of the probe (the
    // passes read 15° themselves): `turn` and `angle` count clockwise as seen, the tilt
    // counter-clockwise.
    const ExtendedAttempt& reading =
        read.extended.at(static_cast<std::size_t>(read.result.extendedAttempt));
    EXPECT_FALSE(reading.mirrored);
    EXPECT_LE(AngleBetween(reading.turn + reading.angle, -c.degrees), 15.0)
        << "turn " << reading.turn << " angle " << reading.angle;
    // Corners come start side first and each side's higher end first; the outline found on
    // the turned copy lies on the symbol's corners in the picture.
    const auto near = [&](std::size_t k, std::size_t e) {
      return std::hypot(read.result.corners[k].x - tilted.corners[e].x(),
                        read.result.corners[k].y - tilted.corners[e].y()) <= 3.0 * c.module;
    };
    EXPECT_TRUE((near(0, 0) && near(3, 3)) || (near(0, 3) && near(3, 0))) << "start side";
    EXPECT_TRUE((near(1, 1) && near(2, 2)) || (near(1, 2) && near(2, 1))) << "stop side";
  }
}

TEST(AnyAngle, APictureWithoutASymbolTriesNoAngle) {
  // Diagonal stripes and text-like strokes: edges in every direction, no start or stop pattern.
  QImage picture(700, 500, QImage::Format_RGB888);
  picture.fill(QColor(190, 190, 190));
  {
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 3));
    for (int k = -500; k < 700; k += 17) painter.drawLine(k, 0, k + 300, 500);
    // Rows of short strokes, as print: runs of every width along any line.
    for (int y = 40; y < 500; y += 60) {
      for (int x = 40; x < 660; x += 9 + (x * 7) % 13)
        painter.fillRect(x, y, 2 + x % 5, 14, Qt::black);
    }
  }
  const Read read = ReadImage(picture);
  EXPECT_NE(read.result.status, ReadStatus::kRead);
  for (const ExtendedAttempt& a : read.extended) EXPECT_EQ(a.angle, 0.0) << a.index;
}

enum class Damage { kNone, kJpeg, kNoise, kBlur, kCount };
constexpr const char* kDamageNames[] = {"clean", "jpeg", "noise", "blur"};

QImage Damaged(const QImage& clean, Damage damage, std::mt19937& random) {
  QImage picture = clean.convertToFormat(QImage::Format_RGB888);
  if (damage == Damage::kBlur) {
    // A 3 × 3 box mean, once or twice: the blur of a slightly unsharp camera.
    const int passes = 1 + static_cast<int>(random() % 2);
    for (int pass = 0; pass < passes; ++pass) {
      const QImage source = picture;
      for (int y = 1; y + 1 < picture.height(); ++y) {
        std::uint8_t* out = picture.scanLine(y);
        for (int x = 1; x + 1 < picture.width(); ++x) {
          for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
              const std::uint8_t* in = source.constScanLine(y + dy);
              for (int dx = -1; dx <= 1; ++dx) sum += in[3 * (x + dx) + c];
            }
            out[3 * x + c] = static_cast<std::uint8_t>(sum / 9);
          }
        }
      }
    }
  }
  if (damage == Damage::kNoise) {
    const int noise = 10 + static_cast<int>(random() % 30);
    for (int y = 0; y < picture.height(); ++y) {
      std::uint8_t* row = picture.scanLine(y);
      for (int x = 0; x < 3 * picture.width(); ++x) {
        const int v =
            row[x] + static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
        row[x] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
  if (damage == Damage::kJpeg) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 35 + static_cast<int>(random() % 50));
    picture.loadFromData(jpeg, "JPEG");
  }
  return picture;
}

TEST(AnyAngle, NoWrongPayloadAtAnyAngle) {
  // KELVARO_ANGLE_SWEEP_PICTURES and KELVARO_ANGLE_SWEEP_SEED set a larger or another sweep.
  const char* requested = std::getenv("KELVARO_ANGLE_SWEEP_PICTURES");
  const int pictures = requested != nullptr ? std::atoi(requested) : 48;
  const char* seed = std::getenv("KELVARO_ANGLE_SWEEP_SEED");
  std::mt19937 random(seed != nullptr ? static_cast<std::uint32_t>(std::atol(seed)) : 20261218u);
  int read[static_cast<int>(Damage::kCount)] = {};
  int tried[static_cast<int>(Damage::kCount)] = {};
  int turnedUpright = 0;
  const std::unique_ptr<WorkPool> pool = SweepPool();
  for (int i = 0; i < pictures; ++i) {
    const auto damage = static_cast<Damage>(i % static_cast<int>(Damage::kCount));
    // 5° to 85° in steps of 5, in any quarter.
    const double degrees =
        5.0 * (1 + static_cast<int>(random() % 17)) + 90.0 * static_cast<int>(random() % 4);
    std::vector<std::uint8_t> data(1 + random() % 120);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random() % 256);
    testing::SymbolRequest request;
    request.data = data;
    request.columns = 1 + static_cast<std::int32_t>(random() % 10);
    request.securityLevel = static_cast<std::int32_t>(random() % 6);
    const std::int32_t module = 2 + static_cast<std::int32_t>(random() % 3);
    const std::int32_t rowHeight = module * (2 + static_cast<std::int32_t>(random() % 3));
    const Tilted tilted = Turn(
        Symbol(testing::EncodePdf417(request), module, rowHeight, 6 * module), degrees, 6 * module);
    ++tried[static_cast<int>(damage)];
    const QImage damaged = Damaged(tilted.picture, damage, random);
    testing::KeepSweepPicture(damaged, "angle", i);
    const Read result = ReadImage(damaged);
    ExpectAlikeWithAPool(damaged, result, pool.get());
    if (result.result.status != ReadStatus::kRead) continue;
    EXPECT_EQ(result.result.payload, data)
        << "picture " << i << " (" << kDamageNames[static_cast<int>(damage)] << ", " << degrees
        << "°): a wrong payload reported as read";
    ++read[static_cast<int>(damage)];
    const std::int32_t reading = result.result.extendedAttempt;
    if (reading >= 0 && result.extended.at(static_cast<std::size_t>(reading)).angle != 0.0) {
      ++turnedUpright;
    }
  }
  int total = 0;
  for (int d = 0; d < static_cast<int>(Damage::kCount); ++d) {
    std::printf("%-6s %3d of %3d read\n", kDamageNames[d], read[d], tried[d]);
    total += read[d];
  }
  std::printf("%d of %d read, %d of them from a copy turned upright by the probe's tilt\n", total,
              pictures, turnedUpright);
  // A search that refused everything would pass the check above; most of these are readable.
  EXPECT_GT(total, pictures / 2);
}

}  // namespace
}  // namespace kelvaro
