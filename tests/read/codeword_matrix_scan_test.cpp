/*
 * Follows codewords from the runs of one scan line to their cells in the matrix. CutScanLine walks
 * the run table, cuts it at the given column ends and classifies each column; TallyScanLine then
 * settles the line's majority cluster and whether the line may be written. AcceptScanLine holds a
 * line back until the next one has helped to place it, so FinishScanLines has to follow the last
 * line. ScanCodewordRows does the whole job for a picture. An empty cell holds -1, so tests that
 * call the row steps directly fill the matrix with it first.
 */
#include "recognizer/read/codeword_matrix_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/pattern_widths.h"
#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

using testing::PatternWidths;

// Loads the run table with `lengths`, alternating colours from `firstDark`.
void SetRuns(PDF417& object, const std::vector<std::int32_t>& lengths, bool firstDark) {
  object.runs.runCount = static_cast<std::int32_t>(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    object.runs.runLengths[i] = lengths[i];
    // With firstDark false, run 0 is light and run 1 dark, so a pattern placed after one light run
    // starts on a bar.
    object.runs.runDark[i] = static_cast<std::uint8_t>((i % 2 == 0) == firstDark);
  }
}

std::vector<std::int32_t> Concat(std::initializer_list<std::vector<std::int32_t>> parts) {
  std::vector<std::int32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::int32_t> Pattern(std::int32_t clusterNumber, std::int32_t value,
                                  std::int32_t moduleWidth) {
  const auto widths = PatternWidths(clusterNumber, value, moduleWidth);
  return {widths.begin(), widths.end()};
}

TEST(CutScanLine, ColumnsCutByTheirRunCounts) {
  // Codeword 5 of cluster 0 at two pixels a module is 10 2 2 2 2 4 10 2 (34 samples); its final
  // space holds samples 32..33 after a light run of 3 (samples 0..2): 35..36 here.
  const std::vector<std::int32_t> five = Pattern(1, 5, 2);
  struct Case {
    const char* what;
    std::vector<std::int32_t> runs;
    bool firstDark;
    // Each end is counted from where the walk stopped at the end before, even if that column
    // wasn't cut. With ends 20, 37 and 71, the first stops inside a pattern, so 37, which reads 5
    // on its own, has too few runs behind it; from 37 to 71 there are eight again.
    std::vector<std::int32_t> columnEnds;
    // A value of 0 or more is the codeword, -1 marks a column that wasn't cut because the run
    // count didn't fit, and -2 one that was cut but matches no pattern.
    std::vector<std::int32_t> values;
  };
  // After the light run of 3 the pattern covers samples 3 to 36 and the next bar 37 to 42. Ends at
  // 35 and 37 thus give 5, while 43 lies a run too far and 34 a run too short. Without the light
  // run these positions move down by 3.
  const std::vector<Case> cases = {
      {"light first run, end in the final space", Concat({{3}, five, {6, 9}}), false, {35}, {5}},
      {"light first run, end on the next bar", Concat({{3}, five, {6, 9}}), false, {37}, {5}},
      {"light first run, end one run further", Concat({{3}, five, {6, 9}}), false, {43}, {-1}},
      // At one pixel a module a final space of one module is a single pixel: the sample one step
      // before the boundary then lies on the last bar and the column is not cut.
      {"light first run, end on the last bar", Concat({{3}, five, {6, 9}}), false, {34}, {-1}},
      {"dark first run, end in the final space", Concat({five, {6, 9}}), true, {32}, {5}},
      {"dark first run, end on the next bar", Concat({five, {6, 9}}), true, {34}, {5}},
      {"dark first run, end one run further", Concat({five, {6, 9}}), true, {40}, {-1}},
      {"another cluster's pattern", Concat({{3}, Pattern(3, 77, 3), {6, 9}}), false, {53}, {77}},
      {"no pattern", Concat({{3}, {2, 2, 2, 2, 2, 2, 2, 2}, {6, 9}}), false, {18}, {-2}},
      {"an uncut column leaves the walk where it is",
       Concat({{3}, five, Pattern(1, 5, 2), {9}}),
       false,
       {20, 37, 71},
       {-1, -1, 5}},
      {"the runs run out", Concat({{3}, five}), false, {35, 80, 90}, {5, -1, -1}},
      {"no runs", {}, false, {35}, {-1}},
  };
  for (const Case& c : cases) {
    PDF417 object;
    SetRuns(object, c.runs, c.firstDark);
    ScanLineCodewords line;
    ASSERT_EQ(CutScanLine(object.runs, object.samples, c.columnEnds, 0, 0, line), PassStatus::kRead)
        << c.what;
    ASSERT_EQ(line.columnCount, static_cast<std::int32_t>(c.values.size())) << c.what;
    EXPECT_EQ(
        std::vector<std::int32_t>(line.values.begin(), line.values.begin() + line.columnCount),
        c.values)
        << c.what;
  }
}

TEST(CutScanLine, SavesLowBytesOfTheWidthsAndClassifiesTheFullOnes) {
  PDF417 object;
  // The widest run has 300 samples and is saved in one byte as 300 & 0xFF = 44, so the value 600
  // has to come from the full run lengths.
  SetRuns(object, Concat({{3}, Pattern(2, 600, 50), {9, 9}}), false);  // widths up to 300
  ScanLineCodewords line;
  // The end at -1 lies before the first sample, so column 0 isn't cut and the pattern falls to
  // column 1, one entry into the line's saved bytes. The other end, 851, is inside the final
  // space, which ends at 852.
  const std::vector<std::int32_t> ends = {-1, 3 + 17 * 50 - 2};
  ASSERT_EQ(CutScanLine(object.runs, object.samples, ends, kSampleLines - 1, 4, line),
            PassStatus::kRead);
  EXPECT_EQ(line.values[1], 600);
  EXPECT_EQ(line.clusters[1], 2);
  const auto widths = PatternWidths(2, 600, 50);
  const std::size_t entry = (kSampleLines - 1) * kSampleBytesPerLine + kSampleBytesPerCodeword;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    EXPECT_EQ(object.samples.Samples()[entry + i], widths[i] & 0xFF) << i;
  }
}

TEST(CutScanLine, LineBeyondTheSamplesBlock) {
  PDF417 object;
  SetRuns(object, Concat({{3}, Pattern(1, 5, 2), {6, 9}}), false);
  ScanLineCodewords line;
  const std::vector<std::int32_t> cut = {35};
  // An end at 20 stops inside the pattern, so nothing is cut or saved, and the line index past the
  // block isn't an error.
  const std::vector<std::int32_t> uncut = {20};
  EXPECT_EQ(CutScanLine(object.runs, object.samples, cut, kSampleLines, 0, line),
            PassStatus::kSamplesFull);
  EXPECT_EQ(CutScanLine(object.runs, object.samples, uncut, kSampleLines, 0, line),
            PassStatus::kRead);
}

// A line whose columns 2k and 2k + 1 hold `value` in cluster index `majority`.
ScanLineCodewords LineOfCluster(std::int32_t majority, std::int32_t k, std::int32_t value) {
  ScanLineCodewords line;
  line.columnCount = kMatrixSlots;
  line.values.fill(-1);
  for (const std::int32_t e : {2 * k, 2 * k + 1}) {
    line.values[static_cast<std::size_t>(e)] = value;
    // The clusters array holds numbers from 1 to 3, majority an index from 0 to 2, hence the + 1.
    // The tally has to follow the filling, since it counts these columns.
    line.clusters[static_cast<std::size_t>(e)] = majority + 1;
  }
  TallyScanLine(line);
  return line;
}

// The row each line's codewords landed in, or -1.
std::vector<std::int32_t> RowsOfLines(const std::vector<std::int32_t>& majorities) {
  PDF417 object;
  object.matrix.cells.fill(-1);
  RowCommit commit;
  for (std::size_t k = 0; k < majorities.size(); ++k) {
    const auto line = static_cast<std::int32_t>(k);
    // Each line gets a pair of columns of its own, so its row can be found later from column 2k
    // even when several lines share a row.
    AcceptScanLine(object.matrix, commit, LineOfCluster(majorities[k], line, 100 + line));
  }
  FinishScanLines(object.matrix, commit);
  std::vector<std::int32_t> rows(majorities.size(), -1);
  for (std::int32_t r = 0; r < kMatrixRows; ++r) {
    for (std::size_t k = 0; k < majorities.size(); ++k) {
      if (object.matrix.Cell(r, static_cast<std::int32_t>(2 * k)) >= 0) rows[k] = r;
    }
  }
  return rows;
}

TEST(RowCounter, FollowsTheClusterChanges) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> majorities;
    std::vector<std::int32_t> rows;
  };
  // The counter moves when the held line's cluster differs from its own, and then goes by the line
  // after. In 0 0 1 2 2 the single line of index 1 waits until index 2 arrives, so both land in
  // row 2 and row 1 stays empty. From index 2 to 0 the step is forward, to row 3.
  for (const Case& c : {
           Case{"one step a row", {0, 0, 1, 1, 2, 2, 0}, {0, 0, 1, 1, 2, 2, 3}},
           Case{"first line in the third cluster", {2, 2}, {2, 2}},
           Case{
               "a row crossed by one line is placed by the next", {0, 0, 1, 2, 2}, {0, 0, 2, 2, 2}},
           Case{"the last line is placed by its own cluster", {0, 0, 1}, {0, 0, 1}},
           Case{"a jump back", {0, 2, 2}, {0, 2, 2}},
       }) {
    EXPECT_EQ(RowsOfLines(c.majorities), c.rows) << c.what;
  }
}

TEST(RowCounter, TiesAreNeverCommittedButStillPlaceTheLineBefore) {
  PDF417 object;
  object.matrix.cells.fill(-1);
  RowCommit commit;
  AcceptScanLine(object.matrix, commit,
                 LineOfCluster(1, 0, 100));          // cluster 3 while the counter is 0
  ScanLineCodewords tie = LineOfCluster(1, 1, 101);  // two columns in cluster 3 ...
  for (const std::size_t e : {4u, 5u}) {             // ... and two in cluster 6
    tie.values[e] = 102;
    tie.clusters[e] = 3;
  }
  // Two votes against two: the lower index becomes the majority, but the line may not be written.
  TallyScanLine(tie);
  EXPECT_FALSE(tie.fitToCommit);
  EXPECT_EQ(tie.majority, 1);
  AcceptScanLine(object.matrix, commit, tie);
  EXPECT_EQ(commit.rowCounter, 1) << "the tie's cluster 3 placed the line before it";
  ScanLineCodewords threeTwo = tie;
  threeTwo.values[6] = 103;
  threeTwo.clusters[6] = 2;
  TallyScanLine(threeTwo);
  EXPECT_TRUE(threeTwo.fitToCommit);
  AcceptScanLine(object.matrix, commit, threeTwo);
  FinishScanLines(object.matrix, commit);
  EXPECT_EQ(object.matrix.Cell(1, 0), 100);
  EXPECT_EQ(object.matrix.Cell(1, 2), 101) << "the tie was dropped, the three-two line wrote";
  EXPECT_EQ(object.matrix.Cell(1, 6), 103);
  EXPECT_EQ(object.matrix.Cell(1, 4), -1) << "columns of the minority cluster are dropped";
}

TEST(RowCounter, FirstLineOfARowWinsAndRowsBeyondTheMatrixWriteNothing) {
  PDF417 object;
  object.matrix.cells.fill(-1);
  RowCommit commit;
  AcceptScanLine(object.matrix, commit, LineOfCluster(0, 0, 100));
  AcceptScanLine(object.matrix, commit, LineOfCluster(0, 0, 200));
  FinishScanLines(object.matrix, commit);
  EXPECT_EQ(object.matrix.Cell(0, 0), 100);

  // The counter still moves when index 0 asks for the step from 89 to 90; only the write is left
  // out, as row 89 is the last one.
  commit.rowCounter = 89;  // cluster index 2; a line of index 0 moves it to 90
  AcceptScanLine(object.matrix, commit, LineOfCluster(0, 0, 300));
  FinishScanLines(object.matrix, commit);
  EXPECT_EQ(commit.rowCounter, 90);
  for (const std::int32_t cell : object.matrix.cells) EXPECT_NE(cell, 300);
}

class ScanCodewordRowsTest : public ::testing::Test {
 protected:
  // Codewords 5 and 6 of cluster 0 at two pixels a module between light margins, `height` rows.
  void PlaceStripes(std::int32_t height) {
    const auto runs = Concat({{30}, Pattern(1, 5, 2), Pattern(1, 6, 2), {30}});
    testing::PlaceBinarizedPicture(object, testing::StripedRaster(runs, height));
    // A 7 left in a cell after a scan would show that the matrix wasn't reset.
    object.matrix.cells.fill(7);
    // The patterns cover x 30 to 97. The start edge is at 29, the last sample before them, and the
    // stop edge at 98, the first one after. The column end 29 + 34 = 63 used by the tests is the
    // last sample of the first pattern.
    object.outline.edgePoints[1] = {29, height - 1};
    object.outline.edgePoints[3] = {29, 0};
    object.outline.edgePoints[4] = {29 + 68 + 1, height - 1};
    object.outline.edgePoints[6] = {29 + 68 + 1, 0};
  }
  PDF417 object;
  RowScan scan;
};

TEST_F(ScanCodewordRowsTest, ReadsEveryLineFromEndBToEndA) {
  PlaceStripes(40);
  object.columnEnds.columnEndsB[0] = {29 + 34, 39};
  object.columnEnds.columnEndsA[0] = {29 + 34, 0};
  ASSERT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds,
                             testing::EdgeLinesFromCorners(object), 1, object.samples,
                             object.matrix, scan),
            PassStatus::kRead);
  // Both end rows count: 39 down to 0 makes 40 lines. One inner column end splits each into 2
  // columns, and with a single cluster all the way down the counter stays at 0.
  EXPECT_EQ(scan.lineCount, 40);
  EXPECT_EQ(scan.columnsPerLine, 2);
  EXPECT_EQ(scan.rowCounter, 0);
  EXPECT_EQ(object.matrix.Cell(0, 0), 5);
  EXPECT_EQ(object.matrix.Cell(0, 1), 6);
  EXPECT_EQ(object.matrix.Cell(0, 2), -1) << "every cell is reset at the start";
}

TEST_F(ScanCodewordRowsTest, StartEdgeWithoutExtentOrStopEdgeWithoutInverse) {
  PlaceStripes(40);
  EdgeLines lines = testing::EdgeLinesFromCorners(object);
  // The edge lines were taken before the two start points are made equal, so only the outline
  // lacks extent. The matrix is reset even so: the 7 in cell (0, 0) becomes -1.
  object.outline.edgePoints[3] = object.outline.edgePoints[1];
  EXPECT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds, lines, 1,
                             object.samples, object.matrix, scan),
            PassStatus::kNoRowGeometry);
  EXPECT_EQ(object.matrix.Cell(0, 0), -1);

  PlaceStripes(40);
  lines = testing::EdgeLinesFromCorners(object);
  lines.startEdgeLine = {1, 0.5, 0.0};  // stepped along x ...
  lines.stopEdgeLine = {2, 0.0, 98.0};  // ... while the stop edge has no y for a given x
  EXPECT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds, lines, 1,
                             object.samples, object.matrix, scan),
            PassStatus::kNoRowGeometry);
  EXPECT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds, lines,
                             kMatrixSlots, object.samples, object.matrix, scan),
            PassStatus::kNoRowGeometry);
}

TEST_F(ScanCodewordRowsTest, MoreLinesThanTheSamplesBlockHolds) {
  // Ten rows more than the block has lines, each with codewords to save, so the scan runs past the
  // last line of the block.
  PlaceStripes(kSampleLines + 10);
  object.columnEnds.columnEndsB[0] = {29 + 34, kSampleLines + 9};
  object.columnEnds.columnEndsA[0] = {29 + 34, 0};
  ASSERT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds,
                             testing::EdgeLinesFromCorners(object), 1, object.samples,
                             object.matrix, scan),
            PassStatus::kSamplesFull);
}

}  // namespace
}  // namespace kelvaro
