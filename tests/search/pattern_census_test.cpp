// The census that lets the extended search start or stop: which turn shows stacked patterns, how
// far they lean, and that texture alone shows none.
#include "recognizer/search/pattern_census.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kelvaro/picture.h"
#include "recognizer/image/raster.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/image/rotate_upright.h"
#include "tests/support/symbol_sheet.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kThreshold = 128;

// The picture's rows seen in place.
RasterView View(Picture& raster) {
  return RasterView{raster.pixels.data(), raster.width, static_cast<std::int32_t>(raster.stride),
                    raster.height};
}

Picture Label(std::int32_t moduleWidth, std::int32_t rowHeight, std::int32_t columns,
              std::int32_t rows = 0) {
  testing::SymbolRequest request;
  request.data = testing::Bytes("CENSUS 0123456789 kelvaro");
  request.columns = columns;
  request.rows = rows;
  request.securityLevel = 2;
  return testing::DrawSymbol(testing::EncodePdf417(request),
                             testing::DrawRequest{moduleWidth, rowHeight, 30});
}

std::size_t TurnIndex(std::int32_t degrees) {
  for (std::size_t i = 0; i < kCensusTurns.size(); ++i) {
    if (kCensusTurns[i] == degrees) return i;
  }
  return kCensusTurns.size();
}

// A picture turned by `turned` is read upright by a pass on it turned back.
TEST(PatternCensus, TheTurnThatReadsTheSymbolShowsBothPatternsStacked) {
  Picture upright = Label(2, 6, 5);
  for (const std::int32_t turned : {0, 90, 180, 270}) {
    SCOPED_TRACE(turned);
    Raster picture = TransformedCopy(View(upright), RasterTransform{turned});
    const PatternCensus census = TakePatternCensus(picture, kThreshold);
    const std::size_t reading = TurnIndex((360 - turned) % 360);
    ASSERT_LT(reading, kCensusTurns.size());
    EXPECT_TRUE(AnyStackedPattern(census));
    for (std::size_t i = 0; i < kCensusTurns.size(); ++i) {
      if (i == reading) {
        EXPECT_GE(census.stacked[i][0], 2);
        EXPECT_GE(census.stacked[i][1], 2);
        EXPECT_LT(std::abs(census.lean[i]), 0.05);
      } else {
        EXPECT_LT(census.stacked[i][0] + census.stacked[i][1], 2) << "turn " << kCensusTurns[i];
      }
    }
  }
}

// The lean is the tangent of the tilt, whichever way the symbol is tilted.
TEST(PatternCensus, ATiltedSymbolLeansByItsTilt) {
  Picture upright = Label(3, 9, 4);
  for (const double degrees : {-20.0, 12.0, 25.0}) {
    SCOPED_TRACE(degrees);
    Raster tilted = RotatedCopy(View(upright), degrees);
    const PatternCensus census = TakePatternCensus(tilted, kThreshold);
    EXPECT_GE(std::min(census.stacked[0][0], census.stacked[0][1]), 2);
    EXPECT_NEAR(std::abs(census.lean[0]), std::tan(std::abs(degrees) * M_PI / 180.0), 0.08);
  }
}

// Patterns whose middle an outline covers are left out, the others counted as without it: the
// symbol's whole outline hides both sides, its left half the start side alone; the places the
// whole census kept, less the outlines, agree.
TEST(PatternCensus, PatternsInsideCoveredOutlinesAreLeftOut) {
  Picture upright = Label(2, 6, 5);
  const double left = 30, right = upright.width - 31.0, bottom = 30, top = upright.height - 31.0;
  const double middle = (left + right) / 2;
  const auto box = [](double x0, double y0, double x1, double y1) {
    return Quad{RealPoint{x0, y0}, RealPoint{x0, y1}, RealPoint{x1, y1}, RealPoint{x1, y0}};
  };
  const PatternCensus whole = TakePatternCensus(View(upright), kThreshold);
  ASSERT_GE(std::min(whole.stacked[0][0], whole.stacked[0][1]), 2);
  struct Case {
    const char* name;
    std::vector<Quad> covered;
    bool start, stop;
  };
  const Case cases[] = {
      {"nothing covered", {}, true, true},
      {"an outline beside the symbol", {box(right + 5, bottom, right + 25, top)}, true, true},
      {"the symbol's outline", {box(left, bottom, right, top)}, false, false},
      {"its start half", {box(left, bottom, middle, top)}, false, true},
      {"its two halves apart",
       {box(left, bottom, middle, top), box(middle, bottom, right, top)},
       false,
       false},
  };
  for (const Case& c : cases) {
    const PatternCensus census = TakePatternCensus(View(upright), kThreshold, c.covered);
    EXPECT_EQ(census.stacked[0][0], c.start ? whole.stacked[0][0] : 0) << c.name;
    EXPECT_EQ(census.stacked[0][1], c.stop ? whole.stacked[0][1] : 0) << c.name;
    EXPECT_EQ(census.chained[0], (c.start || c.stop) && whole.chained[0]) << c.name;
    // The whole census's places less the outlines tell the same without reading the lines again.
    EXPECT_EQ(BothKindsStackedOutside(whole, c.covered), c.start && c.stop) << c.name;
  }
}

// A side is one chain of stacked patterns however many lines cross it: one symbol shows one of
// each kind in the turn that reads it, two or three side by side or stacked with a quiet zone
// between them two or more, in every quarter turn.
TEST(PatternCensus, SidesCountSymbolsNotLines) {
  struct Case {
    const char* name;
    std::int32_t symbols;
    std::int32_t across;
    std::int32_t gap;
  };
  const Case cases[] = {
      {"one symbol", 1, 1, 20},   {"two side by side", 2, 2, 20},
      {"two stacked", 2, 1, 20},  {"three stacked, narrow quiet zones", 3, 1, 12},
      {"a 2 x 2 grid", 4, 2, 16},
  };
  for (const Case& c : cases) {
    std::vector<testing::SheetSymbol> symbols(static_cast<std::size_t>(c.symbols));
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      symbols[i].request.data = testing::Bytes(i % 2 == 0 ? "SIDES 0123456789" : "SIDES abcdefgh");
      symbols[i].request.columns = 4;
      symbols[i].request.securityLevel = 2;
    }
    Picture sheet = testing::DrawSheet(symbols, testing::SheetLayout{c.across, c.gap, 0, 20});
    for (const std::int32_t turned : {0, 90, 180, 270}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", turned " << turned);
      Raster picture = TransformedCopy(View(sheet), RasterTransform{turned});
      const PatternCensus census = TakePatternCensus(picture, kThreshold);
      const std::size_t reading = TurnIndex((360 - turned) % 360);
      ASSERT_LT(reading, kCensusTurns.size());
      EXPECT_EQ(TwoSymbolsShown(census), c.symbols > 1);
      if (c.symbols == 1) {
        EXPECT_EQ(census.sides[reading][0], 1);
        EXPECT_EQ(census.sides[reading][1], 1);
      } else {
        EXPECT_GE(std::min(census.sides[reading][0], census.sides[reading][1]), 2);
      }
    }
  }
}

// Three rows of 4 px: 12 px in all, crossed by one sampled row and one of its neighbours.
TEST(PatternCensus, AShortSymbolStillStacks) {
  Picture low = Label(2, 4, 8, 3);
  ASSERT_EQ(low.height, 12 + 2 * 30);
  EXPECT_TRUE(AnyStackedPattern(TakePatternCensus(View(low), kThreshold)));
}

// Grain, noise and strokes of text, and a blank page: nothing for the search to read.
TEST(PatternCensus, TextureAndBlankPagesShowNothing) {
  Picture desk = testing::SolidRaster(900, 700, 200, 200, 200);
  std::mt19937 random(3);
  for (std::int32_t y = 0; y < desk.height; ++y) {
    for (std::int32_t x = 0; x < desk.width; ++x) {
      const bool stroke = (y / 14) % 3 == 0 && (x * 7 + y) % 23 < 4 && x > 100 && x < 800;
      const int grain = static_cast<int>(25 * std::sin(x / 31.0 + std::sin(y / 90.0) * 3));
      const int shade = stroke ? 40 : 150 + grain + static_cast<int>(random() % 11) - 5;
      std::memset(desk.pixels.data() +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(desk.stride) +
                      3 * static_cast<std::size_t>(x),
                  shade, 3);
    }
  }
  EXPECT_FALSE(AnyStackedPattern(TakePatternCensus(View(desk), kThreshold)));
  EXPECT_FALSE(TwoSymbolsShown(TakePatternCensus(View(desk), kThreshold)));
  Picture blank = testing::SolidRaster(300, 200, 255, 255, 255);
  EXPECT_FALSE(AnyStackedPattern(TakePatternCensus(View(blank), kThreshold)));
  Picture tiny = testing::SolidRaster(1, 1, 0, 0, 0);
  EXPECT_FALSE(AnyStackedPattern(TakePatternCensus(View(tiny), kThreshold)));
}

// Lines longer than a 32-bit sum of bright grey values allows (255 · 8,421,505 > 2^31), every
// row or column of the raster the same bytes, as in a picture one pixel high or wide: a start and
// a stop pattern at the far end of each row are still found stacked, and the bright columns show
// nothing (the sanitizer build checks that no sum overflows on the way).
TEST(PatternCensus, LinesOfMillionsOfBrightPixelsSumWithoutOverflow) {
  constexpr std::int32_t kLength = 9'000'000;
  // The start pattern with the first bar of a codeword after it, which ends its last space.
  constexpr std::array<std::int32_t, 9> kStart{8, 1, 1, 1, 1, 1, 1, 3, 2};
  constexpr std::array<std::int32_t, 9> kStop{7, 1, 1, 3, 1, 1, 1, 2, 1};
  constexpr std::int32_t kModule = 3;
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(kLength), 255);
  std::size_t x = row.size() / 3 - 240;
  const auto draw = [&](const auto& widths) {
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const auto pixels = static_cast<std::size_t>(widths[i] * kModule);
      if (i % 2 == 0) std::memset(row.data() + 3 * x, 0, 3 * pixels);
      x += pixels;
    }
    x += 40;
  };
  draw(kStart);
  draw(kStop);
  const RasterView rows{row.data(), kLength, 0, 40};
  const PatternCensus across = TakePatternCensus(rows, kThreshold);
  EXPECT_GE(across.stacked[TurnIndex(0)][0], 2);
  EXPECT_GE(across.stacked[TurnIndex(0)][1], 2);

  std::array<std::uint8_t, 16> column{};
  column.fill(255);
  const RasterView columns{column.data(), 5, 0, kLength};
  EXPECT_FALSE(AnyStackedPattern(TakePatternCensus(columns, kThreshold)));
}

}  // namespace
}  // namespace kelvaro
