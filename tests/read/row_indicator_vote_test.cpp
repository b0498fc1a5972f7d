// Row indicator voting: hand-made matrices of lost, doubled, shifted and half-read rows, and
// libzint symbols whose drawn indicators must give back the encoder's dimensions.
#include "recognizer/read/row_indicator_vote.h"

#include <gtest/gtest.h>

#include <span>

#include <string>
#include <vector>

#include "decoder/erasure_correction.h"
#include "recognizer/pass/pdf417.h"
#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

struct Dimensions {
  std::int32_t rows;
  std::int32_t columns;
  std::int32_t level;
};

// The indicators of symbol row r as the encoder draws them: by cluster r mod 3, the left one
// carries (R − 1) div 3, 3L + (R − 1) mod 3, C − 1, the right one C − 1, (R − 1) div 3,
// 3L + (R − 1) mod 3.
std::int32_t LeftIndicator(std::int32_t r, const Dimensions& d) {
  const std::int32_t quantities[] = {(d.rows - 1) / 3, 3 * d.level + (d.rows - 1) % 3,
                                     d.columns - 1};
  return 30 * (r / 3) + quantities[r % 3];
}
std::int32_t RightIndicator(std::int32_t r, const Dimensions& d) {
  const std::int32_t quantities[] = {d.columns - 1, (d.rows - 1) / 3,
                                     3 * d.level + (d.rows - 1) % 3};
  return 30 * (r / 3) + quantities[r % 3];
}

std::int32_t Data(std::int32_t r, std::int32_t column) {
  return (r * 31 + column * 7 + 5) % 929;
}

constexpr std::int32_t kDrawn = -100;  // the value the encoder draws there
constexpr std::int32_t kUnread = -1;

// One row of the matrix as a pass read it: the lines of symbol row `row` (-1: none).
struct ReadRow {
  std::int32_t row;
  std::int32_t left = kDrawn;
  std::int32_t right = kDrawn;
  std::vector<std::pair<std::int32_t, std::int32_t>> cells = {};  // (data column, value)
};

std::vector<std::int32_t> Matrix(const Dimensions& d, const std::vector<ReadRow>& rows) {
  std::vector<std::int32_t> cells(kMatrixRows * kMatrixSlots, kUnread);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ReadRow& read = rows[i];
    std::int32_t* row = &cells[i * kMatrixSlots];
    if (read.row >= 0) {
      row[0] = LeftIndicator(read.row, d);
      row[d.columns + 1] = RightIndicator(read.row, d);
      for (std::int32_t k = 0; k < d.columns; ++k) row[k + 1] = Data(read.row, k);
    }
    if (read.left != kDrawn) row[0] = read.left;
    if (read.right != kDrawn) row[d.columns + 1] = read.right;
    for (const auto& [column, value] : read.cells) row[column + 1] = value;
  }
  return cells;
}

struct Case {
  const char* what;
  Dimensions symbol;
  std::vector<ReadRow> read;
  std::int32_t status;
  std::int32_t rowsPlaced;
  std::vector<std::int32_t> erasures;  // indices row · C + column
};

std::vector<ReadRow> Rows(std::initializer_list<std::int32_t> rows) {
  std::vector<ReadRow> read;
  for (const std::int32_t r : rows) read.push_back({r});
  return read;
}

TEST(VoteRowIndicators, PlacesRowsByTheirIndicators) {
  // 9 rows, 4 columns, level 2: the three quantities 2, 8 and 3 differ.
  const Dimensions d{9, 4, 2};
  // A stray line of cluster 3 inside row 3: the counter went on to 4 and then to 6, so row 3
  // was read again three rows further on.
  const std::vector<ReadRow> doubled = Rows({0, 1, 2, 3, -1, -1, 3, 4, 5, 6, 7, 8});
  std::vector<ReadRow> doubledDisagreeing = doubled;
  doubledDisagreeing[6].cells = {{1, 600}, {2, kUnread}};
  std::vector<ReadRow> unreadCells = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  unreadCells[5].cells = {{0, kUnread}, {3, kUnread}};
  unreadCells[6].cells = {{2, 1000}};  // not a codeword value
  std::vector<ReadRow> leftUnread = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  leftUnread[4].left = kUnread;
  std::vector<ReadRow> bothUnread = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  bothUnread[4] = {4, kUnread, kUnread};
  std::vector<ReadRow> topUnread = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  topUnread[0] = {0, kUnread, kUnread};
  std::vector<ReadRow> misread = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  misread[4].left = 30 + 17;                // votes 17 for the level, and is outvoted
  misread[7].right = RightIndicator(6, d);  // contradicts the left one: placed between rows
  // Indicators that fit the vote, each for another row: placed only between neighbours.
  std::vector<ReadRow> conflicting = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8});
  conflicting[2].left = LeftIndicator(5, d);
  conflicting[8].left = LeftIndicator(2, d);
  // A line of row 1 alone, then row 2's lines: the scan's counter went from 0 to 2 and left
  // matrix row 1 empty, so row 1's indicators sit in a read row whose index says cluster 6.
  std::vector<ReadRow> jump = Rows({0, -1, 1, 3, 4, 5, 6, 7, 8});

  const std::vector<std::int32_t> none;
  const Case cases[] = {
      {"clean", d, Rows({0, 1, 2, 3, 4, 5, 6, 7, 8}), kIndicatorsPlaced, 9, none},
      {"last row lost", d, Rows({0, 1, 2, 3, 4, 5, 6, 7}), kIndicatorsPlaced, 8, {32, 33, 34, 35}},
      // A stain over rows 2 and 3: row 4's lines fell into row 1, the rest moved up by three.
      {"rows 2..4 lost, the scan shifted by three",
       d,
       Rows({0, 1, 5, 6, 7, 8}),
       kIndicatorsPlaced,
       6,
       {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"row 3 read twice, agreeing", d, doubled, kIndicatorsPlaced, 9, none},
      {"row 3 read twice, one cell disagreeing", d, doubledDisagreeing, kIndicatorsPlaced, 9, {13}},
      {"unread and impossible cells", d, unreadCells, kIndicatorsPlaced, 9, {20, 23, 26}},
      {"left indicator unread: the right one places the row", d, leftUnread, kIndicatorsPlaced, 9,
       none},
      {"both unread between placed neighbours", d, bothUnread, kIndicatorsPlaced, 9, none},
      {"both unread in the first row: not placed",
       d,
       topUnread,
       kIndicatorsPlaced,
       8,
       {0, 1, 2, 3}},
      {"misread indicators", d, misread, kIndicatorsPlaced, 9, none},
      {"indicators of two rows in one row", d, conflicting, kIndicatorsPlaced, 8, {32, 33, 34, 35}},
      {"cluster from the indicators", d, jump, kIndicatorsPlaced, 8, {8, 9, 10, 11}},
      {"one indicator of each quantity is enough",
       {6, 2, 1},
       {{0, kDrawn, kUnread}, {1, kDrawn, kUnread}, {2, kDrawn, kUnread}, {-1}, {-1}, {-1}},
       kIndicatorsPlaced,
       3,
       {6, 7, 8, 9, 10, 11}},
      {"no indicator read",
       d,
       {{0, kUnread, kUnread}, {1, kUnread, kUnread}, {2, kUnread, kUnread}},
       kIndicatorsNoMajority,
       0,
       none},
      {"the level never voted", d, {{0}}, kIndicatorsNoMajority, 0, none},
      {"a tied vote",
       d,
       {{0}, {1}, {2}, {3, 30 + 5, kDrawn}, {4, kDrawn, 30 + 5}},
       kIndicatorsNoMajority,
       0,
       none},
      {"more than 928 codewords", {90, 11, 2}, Rows({0, 1, 2}), kIndicatorsBadDimensions, 0, none},
      {"no room for data at level 8",
       {30, 17, 8},
       Rows({0, 1, 2}),
       kIndicatorsBadDimensions,
       0,
       none},
  };
  for (const Case& test : cases) {
    const std::vector<std::int32_t> cells = Matrix(test.symbol, test.read);
    const RowIndicatorVote vote =
        VoteRowIndicators(cells, static_cast<std::int32_t>(test.read.size()), test.symbol.columns);
    ASSERT_EQ(vote.status, test.status) << test.what;
    if (test.status != kIndicatorsPlaced) continue;
    EXPECT_EQ(vote.rowCount, test.symbol.rows) << test.what;
    EXPECT_EQ(vote.columnCount, test.symbol.columns) << test.what;
    EXPECT_EQ(vote.ecLevel, test.symbol.level) << test.what;
    EXPECT_EQ(vote.rowsPlaced, test.rowsPlaced) << test.what;
    EXPECT_EQ(
        std::vector<std::int32_t>(vote.erasures.begin(), vote.erasures.begin() + vote.erasureCount),
        test.erasures)
        << test.what;
    ASSERT_EQ(vote.codewordCount, test.symbol.rows * test.symbol.columns) << test.what;
    std::size_t nextErasure = 0;
    for (std::int32_t i = 0; i < vote.codewordCount; ++i) {
      const bool erased = nextErasure < test.erasures.size() && test.erasures[nextErasure] == i;
      if (erased) ++nextErasure;
      EXPECT_EQ(vote.codewords[static_cast<std::size_t>(i)],
                erased ? -1 : Data(i / test.symbol.columns, i % test.symbol.columns))
          << test.what << ", codeword " << i;
    }
  }
}

// A picture mirrored top to bottom is scanned last row first. The scan's counter keeps a read
// row's index in step with its cluster, so from each row to the one above it moves on by two,
// leaving an empty read row between. The placement undoes the order, and the vote says so.
std::vector<ReadRow> LastRowFirst(std::int32_t rows) {
  std::vector<ReadRow> read;
  for (std::int32_t r = rows - 1; r >= 0; --r) {
    if (!read.empty()) read.push_back({-1});
    read.push_back({r});
  }
  return read;
}

TEST(VoteRowIndicators, TellsRowsReadLastRowFirst) {
  struct Order {
    const char* what;
    Dimensions symbol;
    std::vector<ReadRow> read;
    bool reversed;
  };
  std::vector<ReadRow> lostAndUnread = LastRowFirst(10);
  lostAndUnread[6] = {-1};
  lostAndUnread[10] = {4, kUnread, kUnread};
  const Order orders[] = {
      {"top row first", {10, 4, 2}, Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
      {"last row first", {10, 4, 2}, LastRowFirst(10), true},
      {"last row first, nine rows", {9, 3, 1}, LastRowFirst(9), true},
      {"last row first, a row lost and one without indicators", {10, 4, 2}, lostAndUnread, true},
      {"top row first, one row read again",
       {9, 4, 2},
       Rows({0, 1, 2, 3, -1, -1, 3, 4, 5, 6}),
       false},
  };
  for (const Order& order : orders) {
    const std::vector<std::int32_t> cells = Matrix(order.symbol, order.read);
    const RowIndicatorVote vote = VoteRowIndicators(
        cells, static_cast<std::int32_t>(order.read.size()), order.symbol.columns);
    ASSERT_EQ(vote.status, kIndicatorsPlaced) << order.what;
    EXPECT_EQ(vote.rowCount, order.symbol.rows) << order.what;
    EXPECT_EQ(vote.rowsReversed, order.reversed) << order.what;
  }
}

TEST(VoteRowIndicators, RefusesArgumentsOutsideTheMatrix) {
  const Dimensions d{9, 4, 2};
  const std::vector<std::int32_t> cells = Matrix(d, Rows({0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const struct {
    std::int32_t rowsRead;
    std::int32_t columnsRead;
    std::size_t cellCount;
  } cases[] = {{0, 4, cells.size()},
               {91, 4, cells.size()},
               {9, 0, cells.size()},
               {9, 31, cells.size()},
               {9, 4, 9 * kMatrixSlots - 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        VoteRowIndicators(std::span(cells).first(c.cellCount), c.rowsRead, c.columnsRead).status,
        kIndicatorsBadArgument)
        << c.rowsRead << " rows, " << c.columnsRead << " columns, " << c.cellCount << " cells";
  }
}

// The grid found a column fewer than the indicators state: the missing column is erased.
TEST(VoteRowIndicators, ErasesColumnsTheGridMissed) {
  const Dimensions d{6, 3, 1};
  std::vector<std::int32_t> cells(kMatrixRows * kMatrixSlots, kUnread);
  for (std::int32_t r = 0; r < d.rows; ++r) {
    cells[static_cast<std::size_t>(r * kMatrixSlots)] = LeftIndicator(r, d);
    cells[static_cast<std::size_t>(r * kMatrixSlots + 1)] = Data(r, 0);
    cells[static_cast<std::size_t>(r * kMatrixSlots + 2)] = Data(r, 1);
    cells[static_cast<std::size_t>(r * kMatrixSlots + 3)] = RightIndicator(r, d);
  }
  const RowIndicatorVote vote = VoteRowIndicators(cells, d.rows, 2);
  ASSERT_EQ(vote.status, kIndicatorsPlaced);
  EXPECT_EQ(vote.columnCount, 3);
  EXPECT_EQ(
      std::vector<std::int32_t>(vote.erasures.begin(), vote.erasures.begin() + vote.erasureCount),
      (std::vector<std::int32_t>{2, 5, 8, 11, 14, 17}));
}

// The encoder's own indicators, at dimensions that make two or all three quantities coincide.
TEST(VoteRowIndicators, ReadsTheEncodersIndicators) {
  const struct {
    std::int32_t columns;
    std::int32_t level;
    std::int32_t rows;
  } cases[] = {{1, 0, 6},  {2, 1, 6},  {4, 1, 10},  {3, 2, 10},  {4, 2, 4},
               {5, 3, 18}, {1, 4, 40}, {30, 5, 30}, {12, 6, 70}, {20, 8, 30}};
  for (const auto& c : cases) {
    const std::string text(static_cast<std::size_t>(c.columns * 2), 'K');
    const testing::ModuleRows symbol =
        testing::EncodePdf417({testing::Bytes(text), c.columns, c.level, c.rows});
    const std::vector<std::int32_t> drawn = testing::DrawnCodewords(symbol);
    const std::int32_t slots = symbol.columns + 2;
    std::vector<std::int32_t> cells(kMatrixRows * kMatrixSlots, kUnread);
    for (std::int32_t r = 0; r < symbol.rows; ++r) {
      for (std::int32_t k = 0; k < slots; ++k) {
        cells[static_cast<std::size_t>(r * kMatrixSlots + k)] =
            drawn[static_cast<std::size_t>(r * slots + k)];
      }
    }
    const RowIndicatorVote vote = VoteRowIndicators(cells, symbol.rows, symbol.columns);
    const std::string what = std::to_string(symbol.rows) + " rows, " +
                             std::to_string(symbol.columns) + " columns, level " +
                             std::to_string(symbol.securityLevel);
    ASSERT_EQ(vote.status, kIndicatorsPlaced) << what;
    EXPECT_EQ(vote.rowCount, symbol.rows) << what;
    EXPECT_EQ(vote.columnCount, symbol.columns) << what;
    EXPECT_EQ(vote.ecLevel, symbol.securityLevel) << what;
    EXPECT_EQ(vote.erasureCount, 0) << what;
    for (std::int32_t i = 0; i < vote.codewordCount; ++i) {
      const std::int32_t r = i / symbol.columns;
      ASSERT_EQ(vote.codewords[static_cast<std::size_t>(i)],
                drawn[static_cast<std::size_t>(r * slots + i % symbol.columns + 1)])
          << what << ", codeword " << i;
    }
  }
}

// A stain over rows 5 and 6 of an encoder's symbol: the scan merges row 7 into row 4 and reads
// on three rows too high. Placed by their indicators, the three lost rows are erasures that the
// check codewords restore, with two misread data codewords besides.
TEST(VoteRowIndicators, LostRowsComeBackThroughErasureCorrection) {
  const testing::ModuleRows symbol = testing::EncodePdf417(
      {testing::Bytes("Rows lost under a stain come back as erasures."), 5, 4, 15});
  const std::vector<std::int32_t> drawn = testing::DrawnCodewords(symbol);
  const std::int32_t slots = symbol.columns + 2;
  std::vector<std::int32_t> original;
  for (std::int32_t r = 0; r < symbol.rows; ++r) {
    for (std::int32_t k = 1; k <= symbol.columns; ++k) {
      original.push_back(drawn[static_cast<std::size_t>(r * slots + k)]);
    }
  }
  std::vector<std::int32_t> cells(kMatrixRows * kMatrixSlots, kUnread);
  std::int32_t rowsRead = 0;
  for (std::int32_t r = 0; r < symbol.rows; ++r) {
    if (r >= 5 && r <= 7) continue;
    for (std::int32_t k = 0; k < slots; ++k) {
      cells[static_cast<std::size_t>(rowsRead * kMatrixSlots + k)] =
          drawn[static_cast<std::size_t>(r * slots + k)];
    }
    ++rowsRead;
  }
  cells[2 * kMatrixSlots + 3] = (cells[2 * kMatrixSlots + 3] + 1) % 929;
  cells[9 * kMatrixSlots + 1] = (cells[9 * kMatrixSlots + 1] + 100) % 929;

  RowIndicatorVote vote = VoteRowIndicators(cells, rowsRead, symbol.columns);
  ASSERT_EQ(vote.status, kIndicatorsPlaced);
  ASSERT_EQ(vote.codewordCount, static_cast<std::int32_t>(original.size()));
  EXPECT_EQ(vote.erasureCount, 3 * symbol.columns);
  const std::span<std::int32_t> sequence =
      std::span(vote.codewords).first(static_cast<std::size_t>(vote.codewordCount));
  const ErasureCorrection result = CorrectErrorsAndErasures(
      sequence, std::span(vote.erasures).first(static_cast<std::size_t>(vote.erasureCount)),
      2 << vote.ecLevel, kErasureMargin);
  ASSERT_EQ(result.status, kErasureCorrected);
  EXPECT_EQ(result.errors, 2);
  EXPECT_EQ(std::vector<std::int32_t>(sequence.begin(), sequence.end()), original);
}

}  // namespace
}  // namespace kelvaro
