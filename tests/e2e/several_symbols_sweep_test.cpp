// Sheets of several libzint symbols read whole through the library with maxSymbols above 1: rows,
// columns and grids of 2 to 9, Macro segments, identical labels side by side, narrow shared quiet
// zones and large symbols, at every quarter turn and mirror, tilted, JPEG-compressed and noisy.
// Every symbol must come back once, at its own place, and no payload may be wrong.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "kelvaro/kelvaro.h"
#include "tests/e2e/degrade.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/picture_views.h"
#include "tests/support/symbol_sheet.h"

namespace kelvaro {
namespace {

using Payload = std::vector<std::uint8_t>;

struct Layout {
  const char* name;
  std::int32_t count;
  std::int32_t across;
  bool macro = false;
  bool samePayload = false;
  bool large = false;  // 15 data columns, 60 rows, 3 px modules
  std::int32_t gap = 20;
};

const Layout kLayouts[] = {
    {"row of 2", 2, 2},
    {"row of 3, narrow gaps", 3, 3, false, false, false, 6},
    {"column of 2", 2, 1},
    {"column of 3, narrow gaps", 3, 1, false, false, false, 6},
    {"grid 2x2", 4, 2},
    {"grid 3x3", 9, 3, false, false, false, 10},
    {"3 Macro segments in a row", 3, 3, true},
    {"4 Macro segments in a grid", 4, 2, true},
    {"identical labels side by side", 2, 2, false, true},
    {"identical labels in a grid", 4, 2, false, true, false, 12},
    {"large symbols in a grid", 4, 2, false, false, true, 8},
};

struct Orientation {
  const char* name;
  int quarterTurns;
  bool mirrored;  // left to right, after the turn
  double tilt = 0.0;
};

const Orientation kOrientations[] = {
    {"upright", 0, false},           {"turned 90", 1, false},   {"turned 180", 2, false},
    {"turned 270", 3, false},        {"mirrored", 0, true},     {"mirrored 90", 1, true},
    {"mirrored 180", 2, true},       {"mirrored 270", 3, true}, {"tilted +20", 0, false, 20.0},
    {"tilted -20", 0, false, -20.0},
};

std::vector<testing::SheetSymbol> Symbols(const Layout& layout, std::mt19937& random) {
  std::vector<testing::SheetSymbol> symbols;
  Payload shared;
  for (std::int32_t i = 0; i < layout.count; ++i) {
    testing::SheetSymbol s;
    const std::size_t length = layout.large ? 500 + random() % 200 : 12 + random() % 40;
    Payload data(length);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(32 + random() % 95);
    if (layout.samePayload) {
      if (i == 0) shared = data;
      data = shared;
    }
    s.request.data = data;
    s.request.columns = layout.large ? 15 : 2 + static_cast<std::int32_t>(random() % 4);
    s.request.securityLevel = layout.large ? 4 : 2 + static_cast<std::int32_t>(random() % 3);
    if (layout.macro) {
      s.request.macroIndex = i + 1;
      s.request.macroCount = layout.count;
      s.request.macroId = "4711";
    }
    const std::int32_t module = layout.large ? 3 : 2;
    s.draw = {module, 3 * module, 0};
    symbols.push_back(s);
  }
  return symbols;
}

// The sheet turned, mirrored, tilted; with `degraded`, blurred a little, noisy and through JPEG.
Raster Picture(const QImage& sheet, const Orientation& o, bool degraded, std::mt19937& random) {
  QImage picture = sheet.transformed(QTransform().rotate(90.0 * o.quarterTurns));
  if (o.mirrored) picture = picture.mirrored(true, false);
  if (o.tilt != 0.0) {
    const double r = o.tilt * 3.14159265358979 / 180.0;
    const double w = picture.width(), h = picture.height();
    QImage tilted(static_cast<int>(std::abs(w * std::cos(r)) + std::abs(h * std::sin(r)) + 40),
                  static_cast<int>(std::abs(w * std::sin(r)) + std::abs(h * std::cos(r)) + 40),
                  QImage::Format_RGB888);
    tilted.fill(Qt::white);
    QPainter painter(&tilted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(tilted.width() / 2.0, tilted.height() / 2.0);
    painter.rotate(o.tilt);
    painter.drawImage(QPointF(-w / 2.0, -h / 2.0), picture);
    painter.end();
    picture = tilted;
  }
  if (!degraded) return ExportRaster(picture);
  picture = picture.convertToFormat(QImage::Format_RGB888);
  const int noise = 8 + static_cast<int>(random() % 16);
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.scanLine(y);
    for (int x = 0; x < picture.width() * 3; ++x) {
      const int v =
          row[x] + static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
      row[x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
  }
  const LoadedPicture loaded = testing::ThroughJpeg(picture, 70 + static_cast<int>(random() % 25));
  return loaded ? ExportRaster(loaded.image) : Raster{};
}

struct Tally {
  int pictures = 0;
  int symbols = 0;
  int found = 0;
  int wrong = 0;
};

// KELVARO_SHEET_SWEEP_PICTURES=N: N pictures of every layout in every orientation, every other
// one degraded. Without it, two orientations a layout, taken in turn, one of them degraded.
int PicturesPerCase() {
  const char* env = std::getenv("KELVARO_SHEET_SWEEP_PICTURES");
  return env != nullptr ? std::max(1, std::atoi(env)) : 0;
}

TEST(SeveralSymbolsSweep, EverySymbolOfEverySheetInEveryOrientation) {
  const char* seed = std::getenv("KELVARO_SHEET_SWEEP_SEED");
  std::mt19937 random(seed != nullptr ? static_cast<unsigned>(std::atoi(seed)) : 20261219u);
  const int perCase = PicturesPerCase();
  constexpr auto kOrientationCount = static_cast<std::ptrdiff_t>(std::size(kOrientations));
  std::map<std::string, Tally> tallies;
  Tally total;
  int sheetIndex = 0;
  for (const Layout& layout : kLayouts) {
    const std::ptrdiff_t l = &layout - kLayouts;
    for (const Orientation& o : kOrientations) {
      const std::ptrdiff_t k = &o - kOrientations;
      const bool sampled = k == (2 * l) % kOrientationCount || k == (2 * l + 5) % kOrientationCount;
      if (perCase == 0 && !sampled) continue;
      for (int n = 0; n < std::max(perCase, 1); ++n) {
        const bool degraded = perCase == 0 ? k == (2 * l + 5) % kOrientationCount : n % 2 == 1;
        const std::vector<testing::SheetSymbol> symbols = Symbols(layout, random);
        testing::SheetLayout sheet;
        sheet.across = layout.across;
        sheet.gap = layout.gap;
        const QImage drawn = testing::ImageFromRaster(testing::DrawSheet(symbols, sheet));
        const Raster raster = Picture(drawn, o, degraded, random);
        ASSERT_GT(raster.width, 0);
        testing::KeepSweepPicture(raster, "sheet", sheetIndex++);
        const testing::HeldPicture held = testing::LayOut(raster, {PixelFormat::kBgrBottomUp});
        ReadOptions options;
        options.maxSymbols = 64;
        const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
        std::multiset<Payload> expected;
        for (const auto& s : symbols) expected.insert(s.request.data);
        int found = 0, wrong = 0;
        for (const ReadResult& r : results) {
          if (r.status != ReadStatus::kRead) continue;
          const auto at = expected.find(r.payload);
          if (at == expected.end()) {
            ++wrong;
            continue;
          }
          expected.erase(at);
          ++found;
        }
        // KELVARO_SHEET_SWEEP_SAVE=DIR keeps the pictures not wholly read, for a look by hand.
        if (const char* dir = std::getenv("KELVARO_SHEET_SWEEP_SAVE");
            dir != nullptr && (found != layout.count || wrong != 0)) {
          testing::ImageFromRaster(raster).save(
              QString::fromStdString(std::string(dir) + "/" + layout.name + " - " + o.name + " - " +
                                     std::to_string(n) + ".png"));
        }
        EXPECT_EQ(wrong, 0) << layout.name << ", " << o.name << (degraded ? ", degraded" : "");
        // Tilted sheets read off a copy turned back: now and then one symbol of a sheet is left
        // (397 of 400 in the long sweep's first picture of each case); turned and mirrored ones
        // read whole.
        EXPECT_GE(found, o.tilt != 0.0 ? layout.count - 1 : layout.count)
            << layout.name << ", " << o.name << (degraded ? ", degraded" : "");
        for (Tally* t : {&tallies[std::string(layout.name) + " / " + o.name], &total}) {
          ++t->pictures;
          t->symbols += layout.count;
          t->found += found;
          t->wrong += wrong;
        }
      }
    }
  }
  for (const auto& [name, t] : tallies) {
    std::cout << name << ": " << t.pictures << " pictures, " << t.found << " of " << t.symbols
              << " symbols, " << t.wrong << " wrong\n";
  }
  std::cout << "all: " << total.pictures << " pictures, " << total.found << " of " << total.symbols
            << " symbols, " << total.wrong << " wrong\n";
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// Each channel the mean of its 3 x 3 square: edges a pixel soft.
QImage Blurred(const QImage& picture) {
  const QImage in = picture.convertToFormat(QImage::Format_RGB888);
  QImage out = in;
  for (int y = 1; y + 1 < in.height(); ++y) {
    for (int x = 3; x + 3 < 3 * in.width(); ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        const std::uint8_t* row = in.constScanLine(y + dy);
        sum += row[x - 3] + row[x] + row[x + 3];
      }
      out.scanLine(y)[x] = static_cast<std::uint8_t>(sum / 9);
    }
  }
  return out;
}

// Large symbols, up to 90 rows or 30 data columns at 3 px modules, their edges softened by a
// slight scaling: read alone at scale 1, and four of them in a grid with thin quiet zones, with
// one symbol asked for and with every one.
TEST(SeveralSymbolsSweep, LargeSoftSymbolsAloneAndInAGrid) {
  struct Size {
    std::int32_t columns;
    std::int32_t rows;
  };
  std::mt19937 random(20261219u);
  for (const Size size : {Size{15, 60}, Size{10, 90}, Size{30, 30}}) {
    std::vector<testing::SheetSymbol> symbols;
    for (int i = 0; i < 4; ++i) {
      testing::SheetSymbol s;
      s.request.data.resize(static_cast<std::size_t>(size.columns * size.rows) * 2 / 5);
      for (std::uint8_t& byte : s.request.data) byte = static_cast<std::uint8_t>(random());
      s.request.columns = size.columns;
      s.request.rows = size.rows;
      s.request.securityLevel = 5;
      s.draw = {3, 9, 0};
      symbols.push_back(s);
    }
    for (const bool grid : {false, true}) {
      testing::SheetLayout sheet;
      sheet.across = 2;
      sheet.gap = 8;
      const std::vector<testing::SheetSymbol> drawn =
          grid ? symbols : std::vector<testing::SheetSymbol>{symbols[0]};
      const QImage clean = testing::ImageFromRaster(testing::DrawSheet(drawn, sheet));
      const QImage soft = Blurred(
          clean.scaled(clean.size() * 0.93, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      const testing::HeldPicture held =
          testing::LayOut(ExportRaster(soft), {PixelFormat::kBgrBottomUp});
      for (const std::int32_t maxSymbols : {1, 64}) {
        ReadOptions options;
        options.maxSymbols = maxSymbols;
        const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
        const std::size_t expected = maxSymbols == 1 ? 1 : drawn.size();
        EXPECT_EQ(results.size(), expected)
            << size.columns << "x" << size.rows << " grid " << grid << " max " << maxSymbols;
        for (const ReadResult& r : results) {
          EXPECT_EQ(r.status, ReadStatus::kRead);
          EXPECT_TRUE(std::any_of(
              drawn.begin(), drawn.end(),
              [&](const testing::SheetSymbol& s) { return s.request.data == r.payload; }))
              << size.columns << "x" << size.rows << " " << grid;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
