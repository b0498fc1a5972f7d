#include "recognizer/pass/recognition_pass.h"

#include <gtest/gtest.h>

#include <vector>

#include "recognizer/image/image_buffer.h"
#include "tests/support/locate_fixtures.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::kStartBars;
using testing::kStopBars;
using testing::Sketch;

// Pattern strips, module width 2: a start pattern is 34 pixels, a stop pattern 36.
constexpr std::int32_t kModule = 2;
constexpr std::int32_t kStartLast = 17 * kModule - 1;
constexpr std::int32_t kStopLast = 18 * kModule - 1;

bool StartSideFound(const PDF417& object) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (object.outline.edgePoints[i].x == -1) return false;
  }
  return true;
}

void ExpectPoint(const PixelPoint& actual, std::int32_t x, std::int32_t y, const char* name) {
  EXPECT_EQ(actual.x, x) << name;
  EXPECT_EQ(actual.y, y) << name;
}

TEST(RecognitionPass, ChecksItsArgumentsBeforeBinarizing) {
  struct Case {
    std::int32_t width, height, rowStep, sampleLineCount;
    PassStatus status;
  };
  for (const Case& c : {
           Case{40, 40, 0, 15, PassStatus::kBadArguments},
           Case{40, 40, -3, 15, PassStatus::kBadArguments},
           Case{40, 40, 21, 15, PassStatus::kBadArguments},
           Case{40, 60, 21, 15, PassStatus::kBadArguments},  // beyond half the width
           Case{60, 40, 21, 15, PassStatus::kBadArguments},  // beyond half the height
           Case{41, 41, 20, 15, PassStatus::kNoCandidates},  // integer halves: 20 is allowed
           Case{40, 40, 20, 0, PassStatus::kBadArguments},
           Case{40, 40, 20, 51, PassStatus::kBadArguments},
           Case{40, 40, 20, 50, PassStatus::kNoCandidates},
           Case{40, 40, 1, 1, PassStatus::kNoCandidates},
       }) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " step " << c.rowStep
                                      << " lines " << c.sampleLineCount);
    PDF417 object;
    testing::PlaceRaster(object, testing::SolidRaster(c.width, c.height, 100, 100, 100));
    EXPECT_EQ(RecognitionPass(object, c.rowStep, c.sampleLineCount), c.status);
    // Grey 99 is at or below the default threshold 128: binarizing makes it black.
    EXPECT_EQ(object.image.pixels[0], c.status == PassStatus::kBadArguments ? 100 : 0);
  }
}

TEST(RecognitionPass, RefusesAnImageWithoutPixels) {
  PDF417 object;
  object.image = ImageBuffer{nullptr, 100, 300, 100, 0};
  EXPECT_EQ(RecognitionPass(object, 20, 15), PassStatus::kBadArguments);
}

// Start patterns at x = 10 and stop patterns at x = 100 across the given rows.
Sketch Columns(std::int32_t height, std::int32_t y0, std::int32_t y1) {
  Sketch sketch(150, height);
  sketch.Bars(10, y0, y1, kStartBars, kModule).Bars(100, y0, y1, kStopBars, kModule);
  return sketch;
}

PassStatus Pass(PDF417& object, const Sketch& sketch, std::int32_t rowStep) {
  testing::PlaceRaster(object, sketch.ToRaster());
  return RecognitionPass(object, rowStep, 15);
}

TEST(RecognitionPass, NeedsTwoCandidatesOfEachKind) {
  PDF417 object;
  Sketch oneStop(150, 100);
  oneStop.Bars(10, 0, 99, kStartBars, kModule).Bars(100, 33, 37, kStopBars, kModule);
  EXPECT_EQ(Pass(object, oneStop, 10),
            PassStatus::kNoCandidates);  // the stop pattern meets scan row 35 only
  Sketch oneStart(150, 100);
  oneStart.Bars(10, 53, 57, kStartBars, kModule).Bars(100, 0, 99, kStopBars, kModule);
  EXPECT_EQ(Pass(object, oneStart, 10), PassStatus::kNoCandidates);
}

// Four short strips of one kind so placed that no pair's lines pass near a third.
void Zigzag(Sketch& sketch, std::int32_t xOffset, const std::vector<std::int32_t>& bars) {
  const std::int32_t xs[] = {10, 50, 20, 70};
  for (std::int32_t i = 0; i < 4; ++i) {
    const std::int32_t row = 5 + 10 * i;
    sketch.Bars(xOffset + xs[i], row - 2, row + 2, bars, 1);
  }
}

TEST(RecognitionPass, SidesWithoutSupportEndThePass) {
  PDF417 object;
  Sketch scatteredStarts(200, 40);
  Zigzag(scatteredStarts, 0, kStartBars);
  scatteredStarts.Bars(150, 0, 39, kStopBars, 1);
  EXPECT_EQ(Pass(object, scatteredStarts, 10), PassStatus::kNoStartSide);
  for (const PixelPoint& point : object.outline.edgePoints) EXPECT_EQ(point.x, -1);

  Sketch scatteredStops(200, 40);
  scatteredStops.Bars(5, 0, 39, kStartBars, 1);
  Zigzag(scatteredStops, 100, kStopBars);
  EXPECT_EQ(Pass(object, scatteredStops, 10), PassStatus::kNoStopSide);
  EXPECT_TRUE(StartSideFound(object));
  for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(object.outline.edgePoints[i].x, -1) << i;
}

// Candidates (10, 5) and (11, 105) with last points 33 pixels on; a third at row 65 whose first
// point lies 3.4 pixels off the first line, and whose last point lies 3.4 or 3.6 pixels off the
// second; a fourth far from every line. Four candidates need support 3.
TEST(RecognitionPass, SupportNeedsBothPointsWithinThreeAndAHalf) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> thirdBars;  // drawn at one pixel a module from x = 14
    std::int32_t thirdLast;
    bool fitted;
  };
  for (const Case& c : {
           Case{"3.4 and 3.4", {16, 2, 2, 2, 2, 2, 2, 6, 2}, 47, true},
           Case{"3.4 and 3.6", {16, 1, 1, 1, 1, 1, 1, 5, 1}, 40, false},
       }) {
    SCOPED_TRACE(c.name);
    Sketch sketch(170, 112);
    sketch.Bars(10, 3, 7, kStartBars, kModule).Bars(11, 103, 107, kStartBars, kModule);
    sketch.Bars(14, 63, 67, c.thirdBars, 1).Bars(60, 83, 87, kStartBars, kModule);
    sketch.Bars(120, 0, 111, kStopBars, kModule);
    PDF417 object;
    const PassStatus status = Pass(object, sketch, 10);
    std::vector<PatternCandidate> starts;
    for (std::int32_t i = 0; i < object.candidateTable.candidateCount; ++i) {
      const PatternCandidate& candidate =
          object.candidateTable.candidates[static_cast<std::size_t>(i)];
      if (candidate.kind == 0) starts.push_back(candidate);
    }
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[1].firstX, 14);
    EXPECT_EQ(starts[1].lastX, c.thirdLast);
    EXPECT_EQ(StartSideFound(object), c.fitted);
    if (!c.fitted) {
      EXPECT_EQ(status, PassStatus::kNoStartSide);
    }
  }
}

TEST(RecognitionPass, WithThreeCandidatesTheFirstPairIsTaken) {
  // The first two starts are not upright, the third is below the first; the slanted pair wins.
  Sketch sketch(150, 30);
  sketch.Bars(10, 5, 5, kStartBars, 1).Bars(40, 15, 15, kStartBars, 1);
  sketch.Bars(10, 25, 25, kStartBars, 1).Bars(100, 0, 29, kStopBars, 1);
  PDF417 object;
  Pass(object, sketch, 10);
  ASSERT_TRUE(StartSideFound(object));
  // Crossing the slanted pair's side never meets a pattern: the ends stay on the pair itself.
  ExpectPoint(object.outline.edgePoints[2], 10, 5, "end A first");
  ExpectPoint(object.outline.edgePoints[3], 26, 5, "end A last");
  ExpectPoint(object.outline.edgePoints[0], 40, 15, "end B first");
  ExpectPoint(object.outline.edgePoints[1], 56, 15, "end B last");
}

TEST(RecognitionPass, EndsMoveToTheLastRowsTheyConfirm) {
  PDF417 object;
  Pass(object, Columns(100, 20, 79), 10);
  ExpectPoint(object.outline.edgePoints[0], 10, 79, "start B first");
  ExpectPoint(object.outline.edgePoints[1], 10 + kStartLast, 79, "start B last");
  ExpectPoint(object.outline.edgePoints[2], 10, 20, "start A first");
  ExpectPoint(object.outline.edgePoints[3], 10 + kStartLast, 20, "start A last");
  ExpectPoint(object.outline.edgePoints[4], 100, 79, "stop B first");
  ExpectPoint(object.outline.edgePoints[5], 100 + kStopLast, 79, "stop B last");
  ExpectPoint(object.outline.edgePoints[6], 100, 20, "stop A first");
  ExpectPoint(object.outline.edgePoints[7], 100 + kStopLast, 20, "stop A last");
}

TEST(RecognitionPass, EndsBridgeNineMissesButNotTen) {
  struct Case {
    std::int32_t isolatedRow;  // a lone pattern row below the columns, which start at row 30
    std::int32_t endA;
  };
  for (const Case& c : {Case{20, 20}, Case{19, 30}}) {
    Sketch sketch = Columns(100, 30, 79);
    sketch.Bars(10, c.isolatedRow, c.isolatedRow, kStartBars, kModule);
    sketch.Bars(100, c.isolatedRow, c.isolatedRow, kStopBars, kModule);
    PDF417 object;
    Pass(object, sketch, 10);
    EXPECT_EQ(object.outline.edgePoints[2].y, c.endA) << c.isolatedRow;
    EXPECT_EQ(object.outline.edgePoints[3].y, c.endA) << c.isolatedRow;
    EXPECT_EQ(object.outline.edgePoints[6].y, c.endA) << c.isolatedRow;
    EXPECT_EQ(object.outline.edgePoints[0].y, 79) << c.isolatedRow;
  }
}

TEST(RecognitionPass, EndsStopInsideTheRasterMargin) {
  // Patterns on every row; the last scan row 95 is already height - 2, the first step beyond it
  // is refused, and end A walks down to row 1.
  PDF417 object;
  Pass(object, Columns(97, 0, 96), 10);
  ExpectPoint(object.outline.edgePoints[0], 10, 95, "start B first");
  ExpectPoint(object.outline.edgePoints[1], 10 + kStartLast, 95, "start B last");
  ExpectPoint(object.outline.edgePoints[2], 10, 1, "start A first");
  ExpectPoint(object.outline.edgePoints[5], 100 + kStopLast, 95, "stop B last");
}

TEST(RecognitionPass, EndsMoveAtMostTwentyRowStepsLessOne) {
  // Row step 2 fills the candidate table by row 99 although the patterns go on to row 299; the
  // first pair stretches to rows 1 and 99, and end B may go 39 rows beyond.
  PDF417 object;
  Pass(object, Columns(310, 0, 299), 2);
  ASSERT_EQ(object.candidateTable.candidateCount, kMaxCandidates);
  ExpectPoint(object.outline.edgePoints[0], 10, 99 + 39, "start B first");
  ExpectPoint(object.outline.edgePoints[4], 100, 99 + 39, "stop B first");
  ExpectPoint(object.outline.edgePoints[2], 10, 1, "start A first");
}

TEST(RecognitionPass, EachPassStartsFromFreshCorners) {
  PDF417 object;
  Pass(object, Columns(100, 20, 79), 10);
  ASSERT_TRUE(StartSideFound(object));
  Sketch scatteredStops(200, 100);
  scatteredStops.Bars(5, 0, 99, kStartBars, 1);
  Zigzag(scatteredStops, 100, kStopBars);
  EXPECT_EQ(Pass(object, scatteredStops, 10), PassStatus::kNoStopSide);
  EXPECT_EQ(object.outline.edgePoints[4].x, -1);  // not the previous pass's corner
}

// Candidates at rows 5 and 15 share their first column, but the second is 62 pixels a module:
// the line through the last points is within 0.01 of the horizontal crossings, so no crossing
// is found and the refinement falls back on the pass's (0, 0), outside the margin.
TEST(RecognitionPass, NearlyParallelCrossingsFallBackOnThePassOrigin) {
  const auto picture = [](bool skewed) {
    Sketch sketch(1200, 30);
    if (skewed) {
      sketch.Bars(10, 3, 7, kStartBars, 1).Bars(10, 13, 17, kStartBars, 62);
    } else {
      sketch.Bars(10, 0, 15, kStartBars, 1);
    }
    sketch.Bars(1150, 0, skewed ? 29 : 15, kStopBars, 1);
    return sketch;
  };
  PDF417 object;
  // A pass before ends with ten misses at row 25 and leaves its crossing point (1167, 25), inside
  // this raster's margin, behind.
  Pass(object, picture(false), 10);
  ASSERT_TRUE(StartSideFound(object));
  Pass(object, picture(true), 10);
  ASSERT_TRUE(StartSideFound(object));
  ExpectPoint(object.outline.edgePoints[2], 10, 5, "end A first");
  ExpectPoint(object.outline.edgePoints[3], 26, 5, "end A last");
  ExpectPoint(object.outline.edgePoints[0], 10, 15, "end B first");
  ExpectPoint(object.outline.edgePoints[1], 10 + 17 * 62 - 1, 15, "end B last");
}

// A symbol drawn by the encoder and framed as the driver frames it.
TEST(RecognitionPass, LocatesAnEncodedSymbol) {
  struct Case {
    std::int32_t moduleWidth, rowHeight, columns;
  };
  for (const Case& c : {Case{2, 6, 3}, Case{3, 8, 5}, Case{2, 10, 8}}) {
    SCOPED_TRACE(::testing::Message() << "module " << c.moduleWidth << " row " << c.rowHeight);
    const testing::ModuleRows symbol = testing::EncodePdf417(
        {testing::Bytes("Kelvaro locates the start and stop patterns of this symbol."), c.columns,
         2, 0});
    const std::int32_t margin = 20;
    const Raster drawn = testing::DrawSymbol(symbol, {c.moduleWidth, c.rowHeight, margin});
    PDF417 object;
    testing::PlaceRaster(object, drawn);
    object.image = AddWhiteBorder(object.image);
    const PassStatus status = RecognitionPass(object, 20, 15);
    EXPECT_NE(status, PassStatus::kNoCandidates);
    EXPECT_NE(status, PassStatus::kNoStartSide);
    EXPECT_NE(status, PassStatus::kNoStopSide);

    // Rows are stored bottom-up: the symbol's bottom row is raster row 10 + margin.
    const std::int32_t left = 10 + margin;
    const std::int32_t bottom = 10 + margin;
    const std::int32_t top = bottom + symbol.rows * c.rowHeight - 1;
    const std::int32_t startLast = left + 17 * c.moduleWidth - 1;
    const std::int32_t stopFirst = left + (symbol.width - 18) * c.moduleWidth;
    const std::int32_t stopLast = left + symbol.width * c.moduleWidth - 1;
    struct Corner {
      std::int32_t x, y;
    };
    const Corner expected[8] = {{left, top},         {startLast, top},  {left, bottom},
                                {startLast, bottom}, {stopFirst, top},  {stopLast, top},
                                {stopFirst, bottom}, {stopLast, bottom}};
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_NEAR(object.outline.edgePoints[i].x, expected[i].x, 2) << "corner " << i;
      EXPECT_NEAR(object.outline.edgePoints[i].y, expected[i].y, 2) << "corner " << i;
    }
  }
}

}  // namespace
}  // namespace kelvaro
