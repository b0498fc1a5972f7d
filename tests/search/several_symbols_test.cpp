// Several symbols in one picture through the library: sheets of two and four zint symbols side by
// side and stacked, with and without Macro fields, each returned once and in reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <string>
#include <utility>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "kelvaro/work_pool.h"
#include "loader/picture_file.h"
#include "recognizer/search/several_symbols.h"
#include "tests/support/picture_views.h"
#include "tests/support/symbol_sheet.h"

namespace kelvaro {
namespace {

using testing::Bytes;
using testing::SheetLayout;
using testing::SheetSymbol;

struct SheetCase {
  const char* name;
  std::int32_t count;
  std::int32_t across;
  bool macro;
};

SheetSymbol Symbol(std::int32_t i, std::int32_t count, bool macro) {
  SheetSymbol s;
  s.request.data = Bytes("SEGMENT " + std::to_string(i) + " OF SHEET " +
                         std::string(static_cast<std::size_t>(10 + 3 * i), 'K'));
  s.request.columns = 3 + i % 2;
  s.request.securityLevel = 3;
  if (macro) {
    s.request.macroIndex = i + 1;
    s.request.macroCount = count;
    s.request.macroId = "17";
  }
  return s;
}

std::vector<ReadResult> Read(const Picture& sheet, std::int32_t maxSymbols, bool exact = false) {
  const testing::HeldPicture held = testing::LayOut(sheet, {});
  ReadOptions options;
  options.maxSymbols = maxSymbols;
  options.exact = exact;
  return ReadBarcodes(held.view, options);
}

TEST(SeveralSymbols, EverySymbolOnceInReadingOrder) {
  const SheetCase cases[] = {
      {"two side by side", 2, 2, false},
      {"two stacked", 2, 1, false},
      {"four in a square", 4, 2, false},
      {"four stacked", 4, 1, false},
      {"four side by side", 4, 4, false},
      {"two Macro segments side by side", 2, 2, true},
      {"four Macro segments in a square", 4, 2, true},
  };
  for (const SheetCase& c : cases) {
    std::vector<SheetSymbol> symbols;
    for (std::int32_t i = 0; i < c.count; ++i) symbols.push_back(Symbol(i, c.count, c.macro));
    SheetLayout layout;
    layout.across = c.across;
    const Picture sheet = testing::DrawSheet(symbols, layout);

    const std::vector<ReadResult> all = Read(sheet, 64);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(c.count)) << c.name;
    // The sheet lays symbols out in reading order.
    for (std::int32_t i = 0; i < c.count; ++i) {
      const ReadResult& r = all[static_cast<std::size_t>(i)];
      EXPECT_EQ(r.status, ReadStatus::kRead) << c.name;
      EXPECT_EQ(r.payload, symbols[static_cast<std::size_t>(i)].request.data) << c.name << " " << i;
      EXPECT_EQ(r.macro.has_value(), c.macro) << c.name;
      if (r.macro) {
        EXPECT_EQ(r.macro->segmentIndex, i) << c.name;
      }
    }
    // A limit below the count keeps the first in reading order.
    const std::vector<ReadResult> two = Read(sheet, 2);
    ASSERT_EQ(two.size(), 2u) << c.name;
    EXPECT_EQ(two[0].payload, all[0].payload) << c.name;
    EXPECT_EQ(two[1].payload, all[1].payload) << c.name;
    // One symbol asked for, or the twenty attempts alone: one result, as before; asked for one,
    // the search still gives one of the sheet's symbols.
    const std::vector<ReadResult> one = Read(sheet, 1);
    ASSERT_EQ(one.size(), 1u) << c.name;
    EXPECT_EQ(one[0].status, ReadStatus::kRead) << c.name;
    EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [&](const SheetSymbol& s) {
      return s.request.data == one[0].payload;
    })) << c.name;
    EXPECT_EQ(Read(sheet, 64, true).size(), 1u) << c.name;
  }
}

TEST(SeveralSymbols, APictureWithoutSymbolsGivesOneNotFound) {
  Picture blank = testing::SolidRaster(200, 120, 255, 255, 255);
  const std::vector<ReadResult> results = Read(blank, 8);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, ReadStatus::kNotFound);
}

// Symbols whose data columns are blanked on every row, their start and stop sides kept: no
// route reads one. One alone is what the schedule's routes tried, counted without a reading of
// its regions; two of them, side by side or stacked, are each counted.
TEST(SeveralSymbols, SymbolsNoRouteReadsAreCountedEach) {
  struct Case {
    const char* name;
    std::int32_t count;
    std::int32_t across;
  };
  const Case cases[] = {
      {"one alone", 1, 1},
      {"two side by side", 2, 2},
      {"two stacked", 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<SheetSymbol> symbols(static_cast<std::size_t>(c.count));
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      symbols[i].request.data = Bytes("A LABEL WITHOUT ITS MIDDLE " + std::to_string(i));
      symbols[i].request.columns = 3;
      symbols[i].request.securityLevel = 3;
    }
    SheetLayout layout;
    layout.across = c.across;
    Picture sheet = testing::DrawSheet(symbols, layout);
    const std::int32_t width = testing::DrawSheet({symbols[0]}, {1, 0, 0, 0}).width;
    for (std::int32_t k = 0; k < c.across; ++k) {
      const std::int32_t left = layout.margin + k * (width + layout.gap);
      for (std::int32_t y = 0; y < sheet.height; ++y) {
        auto row = sheet.pixels.begin() + y * sheet.stride;
        std::fill(row + 3 * (left + width * 2 / 5), row + 3 * (left + width * 3 / 5), 255);
      }
    }
    const std::vector<ReadResult> results = Read(sheet, 64);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0].status, ReadStatus::kNotFound) << c.name;
    EXPECT_EQ(results[0].unreadRegions, c.count) << c.name;
  }
}

TEST(SeveralSymbols, ReadingOrderGoesByBandsThenLeftToRight) {
  const auto at = [](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    ReadResult r;
    r.corners = {Point{x, y}, Point{x + w, y}, Point{x + w, y + h}, Point{x, y + h}};
    r.rows = x * 1000 + y;
    return r;
  };
  // A band of two staggered symbols, a lower band of two, given out of order.
  std::vector<ReadResult> results = {at(300, 210, 100, 60), at(200, 20, 100, 80),
                                     at(10, 200, 100, 60), at(10, 40, 100, 80)};
  SortInReadingOrder(results);
  std::vector<std::int32_t> order;
  for (const ReadResult& r : results) order.push_back(r.rows);
  EXPECT_EQ(order, (std::vector<std::int32_t>{10040, 200020, 10200, 300210}));
}

// The raster turned a quarter clockwise as seen, `quarters` times, then mirrored left to right.
Picture Oriented(const Picture& raster, int quarters, bool mirrored) {
  Picture out = raster;
  for (int q = 0; q < quarters; ++q) {
    const Picture in = out;
    out = testing::SolidRaster(in.height, in.width, 255, 255, 255);
    for (std::int32_t y = 0; y < in.height; ++y) {
      for (std::int32_t x = 0; x < in.width; ++x) {
        const auto from = in.pixels.begin() + y * in.stride + 3 * x;
        std::copy(from, from + 3, out.pixels.begin() + (in.width - 1 - x) * out.stride + 3 * y);
      }
    }
  }
  for (std::int32_t y = 0; mirrored && y < out.height; ++y) {
    auto row = out.pixels.begin() + y * out.stride;
    for (std::int32_t x = 0; x < out.width / 2; ++x) {
      std::swap_ranges(row + 3 * x, row + 3 * x + 3, row + 3 * (out.width - 1 - x));
    }
  }
  return out;
}

// Every symbol of a sheet at every quarter turn and mirror, each once, in the picture's reading
// order; with a pool of threads exactly what is read without one.
TEST(SeveralSymbols, EveryOrientationAloneAndOnAPool) {
  std::vector<SheetSymbol> symbols;
  for (std::int32_t i = 0; i < 4; ++i) symbols.push_back(Symbol(i, 4, false));
  SheetLayout layout;
  layout.across = 2;
  layout.gap = 8;
  const Picture sheet = testing::DrawSheet(symbols, layout);
  WorkPool pool(4);
  for (int quarters = 0; quarters < 4; ++quarters) {
    for (const bool mirrored : {false, true}) {
      const testing::HeldPicture held = testing::LayOut(Oriented(sheet, quarters, mirrored), {});
      ReadOptions options;
      options.maxSymbols = 64;
      const std::vector<ReadResult> alone = ReadBarcodes(held.view, options);
      options.pool = &pool;
      EXPECT_EQ(ReadBarcodes(held.view, options), alone) << quarters << " " << mirrored;
      ASSERT_EQ(alone.size(), symbols.size()) << quarters << " " << mirrored;
      std::vector<std::vector<std::uint8_t>> payloads;
      for (const ReadResult& r : alone) {
        EXPECT_EQ(r.status, ReadStatus::kRead);
        payloads.push_back(r.payload);
        // Reading order is the picture's: each next symbol lower, or beside on the right.
        if (&r != &alone.front()) {
          const ReadResult& before = *(&r - 1);
          const auto top = [](const ReadResult& s) {
            return std::min({s.corners[0].y, s.corners[1].y, s.corners[2].y, s.corners[3].y});
          };
          const auto left = [](const ReadResult& s) {
            return std::min({s.corners[0].x, s.corners[1].x, s.corners[2].x, s.corners[3].x});
          };
          EXPECT_TRUE(top(r) > top(before) || left(r) > left(before)) << quarters << mirrored;
        }
      }
      std::sort(payloads.begin(), payloads.end());
      std::vector<std::vector<std::uint8_t>> expected;
      for (const SheetSymbol& s : symbols) expected.push_back(s.request.data);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(payloads, expected) << quarters << " " << mirrored;
    }
  }
}

// The picture's bands of rows between white rows, each with white rows around it.
std::vector<Picture> Bands(const Picture& picture) {
  constexpr std::int32_t kQuiet = 12;
  const auto white = [&](std::int32_t y) {
    const auto row = picture.pixels.begin() + y * picture.stride;
    return std::all_of(row, row + 3 * picture.width, [](std::uint8_t v) { return v == 255; });
  };
  std::vector<Picture> bands;
  for (std::int32_t y = 0; y < picture.height;) {
    if (white(y)) {
      ++y;
      continue;
    }
    const std::int32_t first = y;
    while (y < picture.height && !white(y)) ++y;
    Picture band = testing::SolidRaster(picture.width, y - first + 2 * kQuiet, 255, 255, 255);
    std::copy(picture.pixels.begin() + first * picture.stride,
              picture.pixels.begin() + y * picture.stride,
              band.pixels.begin() + kQuiet * band.stride);
    bands.push_back(std::move(band));
  }
  return bands;
}

// Stacked symbols of one width (libzint sheets as the sweep draws them), their sides in line, on
// which a fit spans the column and reads one symbol, and no pattern lies outside its outline, or
// (narrow quiet zones, mirrored) no route reads one and the sides chain across the column: every
// symbol that its own band of the picture reads alone comes back from the whole, on a pool as
// without.
TEST(SeveralSymbols, StackedSymbolsUnderOneFit) {
  WorkPool pool(4);
  for (const auto& [name, count] : {std::pair{"column-of-2-in-line.png", 2},
                                    {"column-of-3-in-line.png", 3},
                                    {"column-of-3-narrow-mirrored.png", 3}}) {
    const PictureLoad loaded =
        LoadPictureFile(std::string(KELVARO_FIXTURES_DIR) + "/sheets/" + name);
    ASSERT_TRUE(loaded) << name;
    std::vector<std::vector<std::uint8_t>> expected;
    for (const Picture& band : Bands(loaded.picture)) {
      const std::vector<ReadResult> alone = Read(band, 1);
      ASSERT_EQ(alone[0].status, ReadStatus::kRead) << name;
      expected.push_back(alone[0].payload);
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(count)) << name;
    std::sort(expected.begin(), expected.end());
    const testing::HeldPicture held = testing::LayOut(loaded.picture, {});
    ReadOptions options;
    options.maxSymbols = 64;
    const std::vector<ReadResult> all = ReadBarcodes(held.view, options);
    std::vector<std::vector<std::uint8_t>> payloads;
    for (const ReadResult& r : all) payloads.push_back(r.payload);
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ(payloads, expected) << name;
    options.pool = &pool;
    EXPECT_EQ(ReadBarcodes(held.view, options), all) << name;
  }
}

// Readings of one symbol overlap each other's centre and are alike in size; a fit over two
// stacked neighbours covers either's centre but is twice as large; neighbours do not overlap.
TEST(SeveralSymbols, PlacesOfOneSymbolAndOfNeighbours) {
  using Quad = std::array<RealPoint, 4>;
  const auto box = [](double left, double bottom, double right, double top) {
    return Quad{RealPoint{left, bottom}, RealPoint{left, top}, RealPoint{right, top},
                RealPoint{right, bottom}};
  };
  const Quad lower = box(30, 42, 269, 125);
  const Quad upper = box(30, 138, 269, 251);
  const Quad both = box(30, 42, 269, 251);
  const Quad lowerAgain = box(32, 40, 268, 127);
  const Quad beside = box(282, 42, 521, 125);
  struct Case {
    const char* name;
    Quad a, b;
    bool overlapping, same;
  };
  const Case cases[] = {
      {"read twice", lower, lowerAgain, true, true},
      {"stacked neighbours", lower, upper, false, false},
      {"a fit over both, and the upper", both, upper, true, false},
      {"a fit over both, and the lower", both, lower, true, false},
      {"side by side", lower, beside, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Overlapping(c.a, c.b), c.overlapping) << c.name;
    EXPECT_EQ(Overlapping(c.b, c.a), c.overlapping) << c.name;
    EXPECT_EQ(SamePlace(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(SamePlace(c.b, c.a), c.same) << c.name;
  }
}

}  // namespace
}  // namespace kelvaro
