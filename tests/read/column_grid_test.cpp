/*
 * Exercises the cutting of a symbol into codeword columns at three levels: the whole boundary
 * search on a picture, the fit of one boundary through the points of the sample lines, and the
 * offset at which a codeword ends within a line's runs. The whole-search tests first place a
 * picture, then set the outline corners, derive the edge lines from them and call the search last,
 * since it reads all of these. Two of them pin what the search leaves behind when it ends without
 * success.
 */
#include "recognizer/read/column_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

using testing::DrawRequest;
using testing::EncodePdf417;
using testing::ModuleRows;
using testing::SymbolRequest;

TEST(FindColumnBoundaries, CleanSymbolGetsABoundaryAfterEveryColumn) {
  struct Case {
    std::int32_t columns;
    std::int32_t moduleWidth;
    std::int32_t rowHeight;
  };
  for (const Case& c : {Case{1, 2, 6}, Case{3, 3, 9}, Case{6, 2, 8}, Case{12, 1, 4}}) {
    const ModuleRows symbol =
        EncodePdf417(SymbolRequest{testing::Bytes("Column grid of a clean symbol"), c.columns});
    const DrawRequest draw{c.moduleWidth, c.rowHeight, 20};
    PDF417 object;
    testing::PlaceFramedPicture(object, testing::DrawSymbol(symbol, draw));
    // The corners come from the drawing parameters and not from the locator, so a failure here
    // points at the column search.
    testing::SetDrawnCorners(object, symbol, draw);
    std::int32_t boundaryCount = -1;
    ASSERT_EQ(
        FindColumnBoundaries(object.Reader(), object.outline, testing::EdgeLinesFromCorners(object),
                             15, object.columnEnds, boundaryCount),
        PassStatus::kRead);
    // The left indicator and each data column are closed by a boundary, but the end of the right
    // indicator is not counted: 3 data columns give 4 boundaries.
    ASSERT_EQ(boundaryCount, symbol.columns + 1) << "columns " << c.columns;
    // The start pattern is 17 modules wide, as is each codeword, hence the b + 2. With two pixels
    // a module and a margin of 20, boundary 0 is expected at 10 + 20 + 17 * 2 * 2 - 1 = 97.
    for (std::int32_t b = 0; b < boundaryCount; ++b) {
      // Boundary b is the last pixel of codeword slot b (left indicator first).
      const double x = 10 + draw.margin + 17 * (b + 2) * draw.moduleWidth - 1;
      EXPECT_NEAR(object.columnEnds.columnEndsB[static_cast<std::size_t>(b)].x, x, 1.0) << b;
      EXPECT_NEAR(object.columnEnds.columnEndsA[static_cast<std::size_t>(b)].x, x, 1.0) << b;
      // A boundary is stored as two end points: the B end lies at the height of edge point 1 and
      // the A end at that of edge point 3.
      EXPECT_NEAR(object.columnEnds.columnEndsB[static_cast<std::size_t>(b)].y,
                  object.outline.edgePoints[1].y, 1.0);
      EXPECT_NEAR(object.columnEnds.columnEndsA[static_cast<std::size_t>(b)].y,
                  object.outline.edgePoints[3].y, 1.0);
    }
  }
}

// Sample lines first..last with their points at `x` (and y = 10 per line).
struct Group {
  std::int32_t first;
  std::int32_t last;
  double x;
};

// `n` sample lines, without a point except on the lines of `groups`.
std::vector<RealPoint> Points(std::initializer_list<Group> groups, std::size_t n = 15) {
  // Negative coordinates stand for a sample line that found no point, so the vector's size still
  // counts that line in the total the support is measured against.
  std::vector<RealPoint> points(n, RealPoint{-1.0, -1.0});
  for (const Group& g : groups) {
    for (std::int32_t line = g.first; line <= g.last; ++line) {
      points[static_cast<std::size_t>(line)] = {g.x, 10.0 * line};
    }
  }
  return points;
}

TEST(FitColumnBoundary, SupportAndChoice) {
  struct Case {
    const char* what;
    std::vector<RealPoint> points;
    bool found;
    double x;  // of the boundary, vertical here
  };
  // Support is weighed against the number of sample lines, with or without a point: six of fifteen
  // suffice, five do not, and three of three do. Between two groups, seven lines at x = 90 beat
  // six at x = 40, while six against six stays with 40, the pair met first.
  const std::vector<Case> cases = {
      {"6 of 15 agree",
       Points({{0, 0, 50},
               {2, 2, 50},
               {4, 4, 50},
               {6, 6, 50},
               {9, 9, 50},
               {13, 13, 50},
               {1, 1, 80},
               {3, 3, 20},
               {5, 5, 71}}),
       true, 50},
      {"5 of 15 are too few",
       Points({{0, 0, 50}, {2, 2, 50}, {4, 4, 50}, {6, 6, 50}, {9, 9, 50}, {1, 1, 80}}), false, 0},
      {"one line", Points({{0, 0, 50}}, 1), false, 0},
      {"two lines: a pair alone has no score", Points({{0, 1, 50}}, 2), false, 0},
      {"three lines on one boundary", Points({{0, 2, 50}}, 3), true, 50},
      {"three lines, one two pixels off", Points({{0, 1, 50}, {2, 2, 52}}, 3), false, 0},
      // Compared truncated: the points at 50.9 are tested as 50 and back the line x = 50, but
      // not a line through two of themselves.
      {"truncated coordinates", Points({{0, 1, 50}, {2, 6, 50.9}}), true, 50},
      {"equal scores keep the earlier pair", Points({{0, 5, 40}, {6, 11, 90}}), true, 40},
      {"the best supported pair wins", Points({{0, 5, 40}, {6, 12, 90}}), true, 90},
  };
  for (const Case& c : cases) {
    Line boundary{};
    ASSERT_EQ(FitColumnBoundary(c.points, boundary), c.found) << c.what;
    if (!c.found) continue;
    // With orientation 2 the line gives x as a function of y, so a vertical boundary has slope 0
    // and its x as intercept.
    EXPECT_EQ(boundary.orientation, 2) << c.what;
    EXPECT_NEAR(boundary.slope, 0.0, 1e-12) << c.what;
    EXPECT_NEAR(boundary.intercept, c.x, 1e-9) << c.what;
  }
}

TEST(CodewordEndOffset, DarkAndLightFirstRuns) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> lengths;  // alternating colours
    bool firstDark;
    std::int32_t r;
    std::int32_t u;
    std::int32_t expected;
  };
  // The first eight widths add up to 14, and the expected offset is two less, 12. The second list
  // puts a run of 4 in front, which makes 18 and an offset of 16; starting at its second run, with
  // 4 passed as the width already covered, leads to the same 16.
  const std::vector<std::int32_t> twelve = {2, 1, 1, 1, 1, 1, 2, 5, 3, 3, 3, 3};
  const std::vector<std::int32_t> thirteen = {4, 2, 1, 1, 1, 1, 1, 2, 5, 3, 3, 3, 3};
  // Four runs must follow those of the codeword: 8 + 4 = 12 from a dark start and 9 + 4 = 13 from
  // a light one. One run fewer gives -1, as does a start beyond the last run.
  const std::vector<Case> cases = {
      {"dark first run takes 8 runs", twelve, true, 0, 0, 14 - 2},
      {"dark needs 12 runs", {2, 1, 1, 1, 1, 1, 2, 5, 3, 3, 3}, true, 0, 0, -1},
      {"light first run takes 9 runs", thirteen, false, 0, 0, 18 - 2},
      {"light needs 13 runs", twelve, false, 0, 0, -1},
      {"later start adds the widths before it", thirteen, false, 1, 4, 4 + 14 - 2},
      {"start past the runs", twelve, true, 12, 0, -1},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> dark;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      // Runs at even indices have the colour of the first run, and the others the opposite one.
      dark.push_back(static_cast<std::uint8_t>((i % 2 == 0) == c.firstDark));
    }
    EXPECT_EQ(CodewordEndOffset(c.lengths, dark, c.r, c.u), c.expected) << c.what;
  }
}

// A row of `codewords` codewords 0 of cluster 0 at two pixels a module, 60 rows high, with its
// start edge just before the first and its stop edge at the picture's right, from row 55 down
// to row `bottom`.
void PlaceCodewordRow(PDF417& object, std::int32_t codewords, std::int32_t bottom) {
  std::vector<std::int32_t> runs = {30};
  for (std::int32_t k = 0; k < codewords; ++k) {
    // A codeword has eight runs, an even number, so the next one starts dark again; at two pixels
    // a module it takes 2 * 17 = 34 pixels.
    for (const std::int32_t w : {3, 1, 1, 1, 1, 1, 3, 6}) runs.push_back(2 * w);
  }
  // The margin widens the final space because neighbouring runs alternate in colour: a run
  // appended here would be drawn dark.
  runs.back() += 30;
  testing::PlaceBinarizedPicture(object, testing::StripedRaster(runs, 60));
  const std::int32_t right = object.image.width - 2;
  object.outline.edgePoints[1] = {29, 55};
  object.outline.edgePoints[3] = {29, bottom};
  object.outline.edgePoints[4] = {right, 55};
  object.outline.edgePoints[6] = {right, bottom};
}

TEST(FindColumnBoundaries, FurtherBoundaryWithTheTablesFullEndsThePass) {
  PDF417 object;
  PlaceCodewordRow(object, 40, 5);
  std::int32_t boundaryCount = 0;
  EXPECT_EQ(
      FindColumnBoundaries(object.Reader(), object.outline, testing::EdgeLinesFromCorners(object),
                           15, object.columnEnds, boundaryCount),
      PassStatus::kNoColumns);
  EXPECT_EQ(boundaryCount, kMaxColumnBoundaries);
  // The last stored boundary is still exact: the first codeword starts at pixel 30, so the 31st
  // ends at 30 + 31 * 34 - 1 = 1083. The codewords beyond it must not overwrite the table.
  EXPECT_NEAR(object.columnEnds.columnEndsB[30].x, 29 + 31 * 34, 1e-9);
}

TEST(FindColumnBoundaries, SampleLineWithoutRunsAfterTheFirstBoundaryEndsThePass) {
  // The lower sample lines lie below the raster and have no runs; the upper ones find the
  // first boundary.
  PDF417 object;
  // The edges run from row 55 down to row -45, so 45 of the 100 rows they span lie outside the
  // raster.
  PlaceCodewordRow(object, 3, -45);
  std::int32_t boundaryCount = 0;
  EXPECT_EQ(
      FindColumnBoundaries(object.Reader(), object.outline, testing::EdgeLinesFromCorners(object),
                           15, object.columnEnds, boundaryCount),
      PassStatus::kNoColumns);
  // The boundary found before the failure stays counted, so callers must go by the status and not
  // by a nonzero count.
  EXPECT_EQ(boundaryCount, 1);
}

}  // namespace
}  // namespace kelvaro
