#include "recognizer/read/codeword_repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/pattern_widths.h"

namespace kelvaro {
namespace {

using testing::PatternWidths;
using testing::Widths;

TEST(MostFrequentCandidate, MostFrequentThenFirstEntered) {
  struct Case {
    std::vector<std::int32_t> candidates;
    std::int32_t expected;
  };
  for (const Case& c : {
           Case{{5, 7, 7, 5}, 5},
           Case{{7, 5, 5, 7, 5}, 5},
           Case{{9}, 9},
           Case{{3, 4, 928}, 3},
           Case{{}, -1},
           Case{{-1, 929, 12}, 12},
       }) {
    EXPECT_EQ(MostFrequentCandidate(c.candidates), c.expected);
  }
}

// A matrix of `rows` × `columns` with every cell unread and `lines` scan lines recorded.
class FillMissingCodewordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    matrix.cells.fill(-1);
    matrix.rowCount = 6;
    matrix.columnCount = 3;
  }
  // Records scan line `line` in `row` with the widths saved for matrix slot `slot`.
  void Save(std::int32_t line, std::int32_t row, std::int32_t slot, const Widths& widths) {
    samples.lineRows[static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(row);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      samples.Samples()[static_cast<std::size_t>(line * kSampleBytesPerLine +
                                                 slot * kSampleBytesPerCodeword) +
                        i] = static_cast<std::uint8_t>(widths[i]);
    }
  }
  SampleBlock samples;
  CodewordMatrix matrix;
};

TEST_F(FillMissingCodewordsTest, FillsUnreadDataCellsFromTheirRowsLines) {
  // Row 4 uses cluster number 2; its line saved a clean pattern, three pixels a module.
  samples.lineRows.fill(0);
  Save(7, 4, 2, PatternWidths(2, 321, 3));
  // Row 5's only line saved a pattern of row 4's cluster: no vote in cluster number 3.
  Save(8, 5, 2, PatternWidths(2, 321, 3));
  FillMissingCodewords(samples, matrix, 9);
  EXPECT_EQ(matrix.Cell(4, 2), 321);
  EXPECT_EQ(matrix.Cell(5, 2), -1);
  EXPECT_EQ(matrix.Cell(4, 1), -1) << "line 7 saved zeros for slot 1";
  EXPECT_EQ(matrix.Cell(3, 2), -1) << "no line recorded for row 3";
}

TEST_F(FillMissingCodewordsTest, CellsAndSlotsThatAreNeverRepaired) {
  samples.lineRows.fill(0);
  matrix.Cell(1, 1) = 17;
  Save(0, 1, 1, PatternWidths(2, 321, 3));  // a cell already read keeps its value
  Save(1, 1, 0, PatternWidths(2, 40, 3));   // left row indicator
  Save(2, 1, 4, PatternWidths(2, 50, 3));   // right row indicator of 3 data columns
  Save(3, 1, 2, PatternWidths(2, 0, 3));    // codeword 0 is not a candidate
  Save(4, 1, 3, {1, 1, 1, 1, 1, 1, 1, 1});  // no element can give a pixel
  FillMissingCodewords(samples, matrix, 5);
  EXPECT_EQ(matrix.Cell(1, 1), 17);
  EXPECT_EQ(matrix.Cell(1, 0), -1);
  EXPECT_EQ(matrix.Cell(1, 4), -1);
  EXPECT_EQ(matrix.Cell(1, 2), -1);
  EXPECT_EQ(matrix.Cell(1, 3), -1);
}

TEST_F(FillMissingCodewordsTest, OnlyThisPassesLinesTakePart) {
  // Lines 0..2 belong to this pass; line 3 is left over from an earlier, longer pass.
  samples.lineRows.fill(0);
  Save(0, 2, 1, PatternWidths(3, 600, 4));
  Save(3, 2, 2, PatternWidths(3, 601, 4));
  FillMissingCodewords(samples, matrix, 3);
  EXPECT_EQ(matrix.Cell(2, 1), 600);
  EXPECT_EQ(matrix.Cell(2, 2), -1);
}

TEST_F(FillMissingCodewordsTest, VoteAcrossTheLinesOfARow) {
  // Two lines read 700, one reads 701: the shifted variants of each vote for their own value.
  samples.lineRows.fill(0);
  Save(0, 0, 3, PatternWidths(1, 701, 4));
  Save(1, 0, 3, PatternWidths(1, 700, 4));
  Save(2, 0, 3, PatternWidths(1, 700, 4));
  FillMissingCodewords(samples, matrix, 3);
  EXPECT_EQ(matrix.Cell(0, 3), 700);
}

TEST_F(FillMissingCodewordsTest, LineCountBeyondTheRecordedLinesStaysInTheTable) {
  samples.lineRows.fill(90);  // no row
  Save(kSampleLines - 1, 0, 1, PatternWidths(1, 5, 2));
  FillMissingCodewords(samples, matrix, 1 << 30);
  EXPECT_EQ(matrix.Cell(0, 1), 5);
}

}  // namespace
}  // namespace kelvaro
