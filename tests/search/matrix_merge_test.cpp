// Merging the matrices of several failed attempts: real codewords from the zint encoder laid out
// as passes read them, with unread, disagreeing, doubled and foreign rows.
#include "recognizer/search/matrix_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/decoder/zint_codewords.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

// Builds the matrices a failed attempt would have left behind and checks what the merge makes of
// several of them. Encode turns a text into codewords, Read lays these out row by row with the
// indicators Indicator computes, and an edit hook spoils chosen cells. The tests pass such
// matrices to MergeMatrices to inspect the erasures, and to DecodeMerged to see whether the
// payload comes back. A cell of -1 means unread throughout, in input matrices as in whole rows
// that read nothing.
struct Symbol {
  testing::EncodedCodewords encoded;
  std::int32_t level = 0;
  std::vector<std::uint8_t> data;
};

Symbol Encode(const std::string& text, std::int32_t level, std::int32_t columns) {
  Symbol s;
  s.data = testing::Bytes(text);
  s.encoded = testing::EncodeCodewords(s.data, level, columns);
  s.level = level;
  return s;
}

// The indicators of symbol row r: left and right by cluster r mod 3.
std::int32_t Indicator(const Symbol& s, std::int32_t r, bool left) {
  // For example, with 11 rows, level 3 and 4 columns, symbol row 4 has cluster 1: its left
  // indicator carries the level, 3 * 3 + 10 % 3 = 10, plus 30 * 1, so 40; its right one carries
  // the rows, 10 / 3 = 3, so 33.
  const std::int32_t rows = s.encoded.rows;
  // Left: rows, level, columns by cluster; right: columns, rows, level.
  const std::int32_t quantity = (r % 3 + (left ? 0 : 2)) % 3;
  std::int32_t value = s.encoded.columns - 1;
  if (quantity == 0) value = (rows - 1) / 3;
  if (quantity == 1) value = 3 * s.level + (rows - 1) % 3;
  return 30 * (r / 3) + value;
}

// Read rows `order` (symbol row numbers, -1 a row that read nothing; the scan keeps a read row's
// cluster, so a row read again comes three read rows on), every cell as encoded, then `edit`
// changes cells by (read row, data column).
ReadMatrix Read(const Symbol& s, const std::vector<std::int32_t>& order,
                const std::function<void(std::int32_t, std::int32_t, std::int32_t&)>& edit = {}) {
  ReadMatrix m;
  // Rows given as -1 are skipped below and slots past the right indicator are not written, so both
  // stay unread.
  m.matrix.cells.fill(-1);
  const std::int32_t columns = s.encoded.columns;
  m.matrix.rowCount = static_cast<std::int32_t>(order.size());
  m.matrix.columnCount = columns;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::int32_t r = order[i];
    if (r < 0) continue;
    std::int32_t* row = &m.matrix.cells[i * kMatrixSlots];
    row[0] = Indicator(s, r, true);
    row[columns + 1] = Indicator(s, r, false);
    for (std::int32_t k = 0; k < columns; ++k) {
      row[k + 1] = s.encoded.codewords[static_cast<std::size_t>(r * columns + k)];
      // The edit gets the position i in the read order, not the symbol row r, and sees data cells
      // only, so the indicators stay intact whatever it spoils.
      if (edit) edit(static_cast<std::int32_t>(i), k, row[k + 1]);
    }
  }
  return m;
}

std::vector<std::int32_t> AllRows(const Symbol& s) {
  std::vector<std::int32_t> rows(static_cast<std::size_t>(s.encoded.rows));
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<std::int32_t>(r);
  return rows;
}

TEST(MatrixMerge, CombinesWhatNoAttemptReadAlone) {
  const Symbol s = Encode("MERGED ACROSS ATTEMPTS 0123456789 abcdefghij", 3, 4);
  // Level 3 gives 2 << 3 = 16 check codewords.
  const std::int32_t k = 2 << s.level;
  // Each attempt misses a different 3 of every 4 columns in most rows: far more than k alone.
  const auto missing = [&](std::int32_t kept) {
    // kept is captured by value because the returned function outlives the call that made it.
    return [kept](std::int32_t row, std::int32_t column, std::int32_t& cell) {
      // Rows 4, 9, 14 and so on stay whole; elsewhere each attempt supplies one column, and the
      // four values of kept together cover all four.
      if (column != kept && row % 5 != 4) cell = -1;
    };
  };
  std::vector<ReadMatrix> attempts;
  for (std::int32_t kept = 0; kept < 4; ++kept) {
    attempts.push_back(Read(s, AllRows(s), missing(kept)));
    // Proves the premise: an attempt alone has more erasures than check codewords, so a successful
    // decode must come from the merge.
    EXPECT_GT(PlaceMatrix(attempts.back()).erasures.size(), static_cast<std::size_t>(k));
  }
  DecodedSymbol symbol;
  MergedMatrix used;
  ASSERT_GE(DecodeMerged(attempts, symbol, used), 0);
  EXPECT_EQ(symbol.payload, s.data);
  EXPECT_EQ(used.merged, 4);
  EXPECT_EQ(used.rows, s.encoded.rows);
  EXPECT_EQ(used.columns, s.encoded.columns);
  EXPECT_EQ(used.ecLevel, s.level);
}

struct MergeCase {
  const char* name;
  std::function<std::vector<ReadMatrix>(const Symbol&)> attempts;
  bool decodes;
  // Where the case decodes, the same number must also come back as the erasures corrected.
  std::int32_t erasures;  // expected in the merged matrix, -1 not checked
};

TEST(MatrixMerge, DisagreementErasesAndForeignMatricesAreOutvoted) {
  const Symbol s = Encode("Kelvaro merges matrices", 4, 3);
  const Symbol other = Encode("ANOTHER SYMBOL ALTOGETHER", 2, 5);
  const auto set = [](std::int32_t atRow, std::int32_t atColumn, std::int32_t value) {
    return [=](std::int32_t row, std::int32_t column, std::int32_t& cell) {
      if (row == atRow && column == atColumn) cell = value;
    };
  };
  const MergeCase cases[] = {
      {"two cells read differently are erased, not guessed",
       [&](const Symbol& x) {
         // Each changed cell has one vote against one, so neither value wins: two cells, two
         // erasures.
         return std::vector<ReadMatrix>{Read(x, AllRows(x), set(1, 1, 7)),
                                        Read(x, AllRows(x), set(2, 0, 8))};
       },
       true, 2},
      {"a row read twice lands once",
       [&](const Symbol& x) {
         std::vector<std::int32_t> rows = AllRows(x);
         // The repeat of row 3 lands at read position 6 and row 4 at position 7, so position
         // modulo 3 still equals each row's cluster.
         rows.insert(rows.begin() + 4, {-1, -1, 3});
         return std::vector<ReadMatrix>{Read(x, rows)};
       },
       true, 0},
      {"three rows lost under a stain become erasures",
       [&](const Symbol& x) {
         std::vector<std::int32_t> rows = AllRows(x);
         // Removing exactly three rows keeps the clusters in step: row 6 moves to position 3, both
         // cluster 0. Only the indicators, now 60 and up instead of 30 and up, show the gap.
         rows.erase(rows.begin() + 3, rows.begin() + 6);
         return std::vector<ReadMatrix>{Read(x, rows), Read(x, rows)};
       },
       true, 3 * s.encoded.columns},
      {"another symbol's matrix is outvoted",
       [&](const Symbol& x) {
         // The foreign matrix comes first and has 5 columns instead of 3, so the result must not
         // depend on which attempt leads.
         return std::vector<ReadMatrix>{Read(other, AllRows(other)), Read(x, AllRows(x)),
                                        Read(x, AllRows(x))};
       },
       true, 0},
      {"agreeing misreads beyond the check codewords are refused",
       [&](const Symbol& x) {
         const auto wrong = [](std::int32_t row, std::int32_t column, std::int32_t& cell) {
           // Changes every other cell, always to a different value that is still a codeword. Both
           // attempts agree on it, so nothing is erased, and the errors exceed the 16 that 32
           // check codewords can correct.
           if ((row + column) % 2 == 0) cell = (cell + 1) % 929;
         };
         return std::vector<ReadMatrix>{Read(x, AllRows(x), wrong), Read(x, AllRows(x), wrong)};
       },
       false, 0},
  };
  for (const MergeCase& c : cases) {
    const std::vector<ReadMatrix> attempts = c.attempts(s);
    const MergedMatrix merged = MergeMatrices(attempts);
    // Holds for the refused case too: its matrices merge, and the refusal has to come from
    // decoding.
    ASSERT_TRUE(merged.usable) << c.name;
    EXPECT_EQ(merged.rows, s.encoded.rows) << c.name;
    if (c.erasures >= 0) {
      EXPECT_EQ(merged.erasures.size(), static_cast<std::size_t>(c.erasures)) << c.name;
    }
    DecodedSymbol symbol;
    MergedMatrix used;
    const std::int32_t r = DecodeMerged(attempts, symbol, used);
    EXPECT_EQ(r >= 0, c.decodes) << c.name;
    if (r >= 0) {
      EXPECT_EQ(symbol.payload, s.data) << c.name;
      EXPECT_EQ(symbol.erasuresCorrected, c.erasures) << c.name;
    }
  }
}

TEST(MatrixMerge, MatricesWithoutIndicatorsAreNotUsable) {
  const Symbol s = Encode("NO INDICATORS", 2, 3);
  ReadMatrix m = Read(s, AllRows(s));
  for (std::int32_t r = 0; r < m.matrix.rowCount; ++r) {
    // Blanks both indicators of each row but leaves all data cells, so complete data alone must
    // not make a matrix usable.
    m.matrix.cells[static_cast<std::size_t>(r * kMatrixSlots)] = -1;
    m.matrix.cells[static_cast<std::size_t>(r * kMatrixSlots + m.matrix.columnCount + 1)] = -1;
  }
  EXPECT_FALSE(MergeMatrices(std::vector<ReadMatrix>{m}).usable);
  EXPECT_FALSE(MergeMatrices(std::vector<ReadMatrix>{}).usable);
  DecodedSymbol symbol;
  MergedMatrix used;
  EXPECT_LT(DecodeMerged(std::vector<ReadMatrix>{m}, symbol, used), 0);
}

}  // namespace
}  // namespace kelvaro
