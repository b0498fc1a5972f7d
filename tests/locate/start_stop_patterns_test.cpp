/*
 * Checks how start and stop patterns are recognized from run lengths, and how the scan rows of a
 * raster fill the candidate table. The first test hands run lists straight to the two matchers.
 * The others place a small raster in a fresh PDF417 object, pass its Reader() to CollectCandidates
 * together with that object's own candidateTable, and then compare the returned counts, and mostly
 * the table entries too, with what was drawn. The raster has to be in place before the reader is
 * taken.
 */
#include "recognizer/locate/start_stop_patterns.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/locate_fixtures.h"

namespace kelvaro {
namespace {

using testing::Sketch;

TEST(PatternMatchers, MeasureEveryElementAgainstTheFirstBar) {
  struct Case {
    const char* name;
    bool stop;
    std::vector<std::int32_t> runs;  // run 0 is dark
    // Index of the run where matching begins, so it must name a dark run: 0 or an even number.
    std::int32_t k;
    double tolerance;
    std::int32_t status;
    std::int32_t lastColumn;  // checked on a match
  };
  // The two tolerances are told apart by running the same widths through both. A last space of 13
  // pixels where 6 would be exact is refused with the scan tolerance and accepted with the confirm
  // tolerance.
  const double scan = kScanTolerance;
  const double confirm = kConfirmTolerance;
  for (const Case& c : {
           // The 16 pixel bar spans 8 modules, so a module is 2 pixels and the last space of 3
           // modules is 6. The runs add up to 34, and from column 30 the last pixel is 30 + 34 - 1
           // = 63.
           Case{"start at two pixels a module", false, {16, 2, 2, 2, 2, 2, 2, 6}, 0, scan, 0, 63},
           Case{"wide last space, scan", false, {16, 2, 2, 2, 2, 2, 2, 13}, 0, scan, 1, 0},
           Case{"wide last space, confirm", false, {16, 2, 2, 2, 2, 2, 2, 13}, 0, confirm, 0, 70},
           Case{"start at one pixel", false, {8, 1, 1, 1, 1, 1, 1, 3}, 0, scan, 0, 46},
           Case{"wide first space, scan", false, {8, 3, 1, 1, 1, 1, 1, 3}, 0, scan, 1, 0},
           Case{"wide first space, confirm", false, {8, 3, 1, 1, 1, 1, 1, 3}, 0, confirm, 0, 48},
           Case{"narrow element, scan", false, {16, 2, 2, 2, 1, 2, 2, 6}, 0, scan, 0, 62},
           Case{"too narrow, confirm", false, {32, 4, 4, 4, 1, 4, 4, 12}, 0, confirm, 1, 0},
           Case{"past the preceding runs", false, {5, 9, 8, 1, 1, 1, 1, 1, 1, 3}, 2, scan, 0, 46},
           Case{"start lacks a run", false, {8, 1, 1, 1, 1, 1, 1}, 0, confirm, 1, 0},
           Case{"stop at one pixel", true, {7, 1, 1, 3, 1, 1, 1, 2, 1}, 0, scan, 0, 47},
           Case{"stop at two pixels", true, {14, 2, 2, 6, 2, 2, 2, 4, 2}, 0, scan, 0, 65},
           Case{"wide last bar, scan", true, {7, 1, 1, 3, 1, 1, 1, 2, 3}, 0, scan, 1, 0},
           Case{"wide last bar, confirm", true, {7, 1, 1, 3, 1, 1, 1, 2, 3}, 0, confirm, 0, 49},
           Case{"stop lacks a run", true, {7, 1, 1, 3, 1, 1, 1, 2}, 0, scan, 1, 0},
           Case{"start runs as a stop", true, {8, 1, 1, 1, 1, 1, 1, 3, 1}, 0, scan, 1, 0},
       }) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so that a run left by a longer case cannot fill the gap in a
    // case that lacks one.
    PDF417 object;
    testing::SetRuns(object, c.runs);
    // No case expects -99, so a matcher that reports a match without setting the column fails.
    std::int32_t lastColumn = -99;
    // Column 30 belongs to run k, not to run 0. With k = 2 the runs 5 and 9 before it add nothing:
    // 30 + 17 - 1 = 46.
    const std::int32_t status =
        c.stop ? MatchStopPattern(object.runs, c.k, 30, c.tolerance, lastColumn)
               : MatchStartPattern(object.runs, c.k, 30, c.tolerance, lastColumn);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(lastColumn, c.lastColumn);
    }
  }
}

// Gives one row per candidate in table order, so a row holding several patterns would appear
// several times.
std::vector<std::int32_t> CandidateRows(const PDF417& object) {
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 0; i < object.candidateTable.candidateCount; ++i) {
    rows.push_back(object.candidateTable.candidates[static_cast<std::size_t>(i)].firstY);
  }
  return rows;
}

// The first row is rowStep / 2 in integer division, and rows follow while they are below the
// height. Step 7 on 17 rows gives 3 and 10, since 17 is already outside.
TEST(CollectCandidates, ScansEveryRowStepFromHalfAStep) {
  struct Case {
    std::int32_t rowStep, height;
    std::vector<std::int32_t> rows;
  };
  for (const Case& c : {
           Case{20, 60, {10, 30, 50}},
           Case{5, 20, {2, 7, 12, 17}},
           Case{1, 3, {0, 1, 2}},
           Case{7, 17, {3, 10}},
       }) {
    PDF417 object;
    // The strip covers the full height with one start per row, so the candidate rows are exactly
    // the rows scanned.
    testing::PlaceRaster(
        object, Sketch(30, c.height).Bars(2, 0, c.height - 1, testing::kStartBars).ToRaster());
    const CandidateCounts counts =
        CollectCandidates(object.Reader(), object.candidateTable, c.rowStep);
    EXPECT_EQ(CandidateRows(object), c.rows) << "step " << c.rowStep;
    EXPECT_EQ(counts.nStart, static_cast<std::int32_t>(c.rows.size()));
    EXPECT_EQ(counts.nStop, 0);
  }
}

TEST(CollectCandidates, RecordsStartsThenStopsWithTheirPixels) {
  PDF417 object;
  // Two starts and one stop on row 0 (scan row with step 1); the stop's last bar ends the row.
  Sketch sketch(80, 1);
  sketch.Bars(3, 0, 0, testing::kStartBars).Bars(25, 0, 0, testing::kStartBars, 1);
  sketch.Bars(62, 0, 0, testing::kStopBars);
  testing::PlaceRaster(object, sketch.ToRaster());
  // A stale count that the call must discard: appending to it would leave 45 instead of 3.
  object.candidateTable.candidateCount = 42;
  const CandidateCounts counts = CollectCandidates(object.Reader(), object.candidateTable, 1);
  EXPECT_EQ(counts.nStart, 2);
  EXPECT_EQ(counts.nStop, 1);
  ASSERT_EQ(object.candidateTable.candidateCount, 3);
  struct Expected {
    std::uint8_t kind;
    std::int32_t firstX, lastX;
  };
  // A start covers 17 pixels including its closing space, 3 to 19, and a stop covers 18, 62 to 79.
  const Expected expected[] = {{kStartKind, 3, 19}, {kStartKind, 25, 41}, {kStopKind, 62, 79}};
  for (std::size_t i = 0; i < 3; ++i) {
    const PatternCandidate& c = object.candidateTable.candidates[i];
    EXPECT_EQ(c.kind, expected[i].kind) << i;
    EXPECT_EQ(c.firstX, expected[i].firstX) << i;
    EXPECT_EQ(c.lastX, expected[i].lastX) << i;
    EXPECT_EQ(c.firstY, 0) << i;
    EXPECT_EQ(c.lastY, 0) << i;
  }
}

// The end of the row has to close the last run, light or dark, or the two whole-row patterns would
// come up one run short.
TEST(CollectCandidates, NeedsEnoughRunsAndADarkFirstRun) {
  struct Case {
    const char* name;
    std::string row;
    std::int32_t nStart, nStop;
  };
  for (const Case& c : {
           Case{"start as the whole row: 8 runs", "########.#.#.#...", 1, 0},
           Case{"start cut to 7 runs", "########.#.#.#", 0, 0},
           Case{"stop as the whole row: 9 runs", "#######.#...#.#..#", 0, 1},
           Case{"stop cut to 8 runs", "#######.#...#.#..", 0, 0},
           // Light first: run lengths 8 1 1 1 1 1 1 3 1 would be a start if colour were ignored.
           Case{"light run first", "........#.#.#.###.", 0, 0},
       }) {
    PDF417 object;
    testing::PlaceRaster(object, testing::RasterFromRows({c.row}));
    const CandidateCounts counts = CollectCandidates(object.Reader(), object.candidateTable, 1);
    EXPECT_EQ(counts.nStart, c.nStart) << c.name;
    EXPECT_EQ(counts.nStop, c.nStop) << c.name;
  }
}

TEST(CollectCandidates, AFullTableRecordsNothingMore) {
  // Two starts and one stop on every row: the 100th candidate is row 33's first start.
  Sketch sketch(80, 40);
  sketch.Bars(3, 0, 39, testing::kStartBars).Bars(25, 0, 39, testing::kStartBars);
  sketch.Bars(62, 0, 39, testing::kStopBars);
  PDF417 object;
  testing::PlaceRaster(object, sketch.ToRaster());
  const CandidateCounts counts = CollectCandidates(object.Reader(), object.candidateTable, 1);
  EXPECT_EQ(object.candidateTable.candidateCount, kMaxCandidates);
  // Forty rows offer 120 patterns, but the counts cover only those recorded: 33 full rows give 66
  // starts and 33 stops, and one more start makes 100.
  EXPECT_EQ(counts.nStart, 67);
  EXPECT_EQ(counts.nStop, 33);
  const PatternCandidate& last = object.candidateTable.candidates[kMaxCandidates - 1];
  EXPECT_EQ(last.kind, kStartKind);
  EXPECT_EQ(last.firstY, 33);
  EXPECT_EQ(last.firstX, 3);
}

}  // namespace
}  // namespace kelvaro
