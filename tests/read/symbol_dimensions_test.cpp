#include "recognizer/read/symbol_dimensions.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Left row indicator of row r (r mod 3 = 1) for a symbol of `rows` rows at level `level`.
std::int32_t LeftIndicator(std::int32_t r, std::int32_t rows, std::int32_t level) {
  return 30 * (r / 3) + 3 * level + (rows - 1) % 3;
}

TEST(DeriveSymbolDimensions, ChecksInOrder) {
  struct Case {
    const char* what;
    std::int32_t rowCounter;
    std::int32_t columnsPerLine;
    std::int32_t row1Indicator;
    std::int32_t row4Indicator;
    PassStatus status;
    std::int32_t rowCount;  // checked when status is not kNoRows
    std::int32_t columnCount;
    std::int32_t ecLevel;
  };
  const std::int32_t unread = -1;
  for (const Case& c : {
           Case{"clean symbol", 9, 7, LeftIndicator(1, 10, 3), LeftIndicator(4, 10, 3),
                PassStatus::kRead, 10, 5, 3},
           Case{"the largest matrix", 89, 32, LeftIndicator(1, 90, 8), unread, PassStatus::kRead,
                90, 30, 8},
           Case{"one row: counter never moved", 0, 7, LeftIndicator(1, 10, 3), unread,
                PassStatus::kNoRows, 0, 0, 0},
           Case{"counter at 90", 90, 7, LeftIndicator(1, 10, 3), unread, PassStatus::kNoRows, 0, 0,
                0},
           Case{"negative counter", -1, 7, LeftIndicator(1, 10, 3), unread, PassStatus::kNoRows, 0,
                0, 0},
           Case{"two rows", 1, 7, LeftIndicator(1, 2, 4), unread, PassStatus::kBadRowCount, 2, 5,
                4},
           Case{"two rows, level out of range", 1, 7, 40, unread, PassStatus::kBadEcLevel, 2, 5,
                13},
           Case{"two rows, no column, bad level: the level first", 1, 2, 40, unread,
                PassStatus::kBadEcLevel, 2, 0, 13},
           Case{"unread row 1, (rows - 1) mod 3 = 0", 3, 7, unread, unread, PassStatus::kRead, 4, 5,
                0},
           Case{"unread row 1, (rows - 1) mod 3 = 1", 4, 7, unread, unread, PassStatus::kRead, 5, 5,
                0},
           Case{"unread row 1, (rows - 1) mod 3 = 2: row 4 decides", 5, 7, unread,
                LeftIndicator(4, 6, 5), PassStatus::kRead, 6, 5, 5},
           Case{"unread rows 1 and 4", 5, 7, unread, unread, PassStatus::kBadEcLevel, 6, 5, -11},
           Case{"misread row 1 wins over row 4", 9, 7, LeftIndicator(1, 10, 7),
                LeftIndicator(4, 10, 2), PassStatus::kRead, 10, 5, 7},
           Case{"one boundary: no data column", 9, 2, LeftIndicator(1, 10, 3), unread,
                PassStatus::kBadColumnCount, 10, 0, 3},
           Case{"31 data columns", 9, 33, LeftIndicator(1, 10, 3), unread,
                PassStatus::kBadColumnCount, 10, 31, 3},
       }) {
    CodewordMatrix matrix;
    matrix.cells.fill(-1);
    matrix.Cell(1, 0) = c.row1Indicator;
    matrix.Cell(4, 0) = c.row4Indicator;
    const RowScan scan{c.rowCounter, 100, c.columnsPerLine};
    EXPECT_EQ(DeriveSymbolDimensions(matrix, scan), c.status) << c.what;
    if (c.status == PassStatus::kNoRows) continue;
    EXPECT_EQ(matrix.rowCount, c.rowCount) << c.what;
    EXPECT_EQ(matrix.columnCount, c.columnCount) << c.what;
    EXPECT_EQ(matrix.ecLevel, c.ecLevel) << c.what;
  }
}

}  // namespace
}  // namespace kelvaro
