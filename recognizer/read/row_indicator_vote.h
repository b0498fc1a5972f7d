// The symbol's dimensions as its row indicators state them, voted over every row, and the data
// codewords placed by the row numbers the indicators carry, with the gaps as erasures.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kelvaro {

// A symbol holds at most 928 codewords, length descriptor and check codewords included.
inline constexpr std::int32_t kMaxSymbolCodewords = 928;

enum RowIndicatorStatus : std::int32_t {
  kIndicatorsPlaced = 0,
  kIndicatorsBadArgument = -1,    // rowsRead outside 1..90, columnsRead outside 1..30, short cells
  kIndicatorsNoMajority = -2,     // rows, level or columns without a vote or with a tied one
  kIndicatorsBadDimensions = -3,  // voted outside 3..90 rows, more than 928 codewords, or no
                                  // room for a data codeword beside the check codewords
};

struct RowIndicatorVote {
  std::int32_t status = kIndicatorsBadArgument;
  std::int32_t rowCount = 0;
  std::int32_t columnCount = 0;
  std::int32_t ecLevel = -1;
  std::int32_t rowsPlaced = 0;  // symbol rows that at least one read row landed on
  // The read rows' numbers fall more often than they rise from one placed row to the next: the
  // symbol was read last row first, as it lies in a picture mirrored top to bottom.
  bool rowsReversed = false;
  std::int32_t codewordCount = 0;  // rowCount · columnCount
  // Row by row, data column by data column; -1 where nothing (or disagreement) was read.
  std::array<std::int32_t, kMaxSymbolCodewords> codewords{};
  std::int32_t erasureCount = 0;
  std::array<std::int32_t, kMaxSymbolCodewords> erasures{};  // indices of the -1 codewords
};

// `cells` in the layout of the recognizer's codeword matrix (rows of 32 slots: left indicator,
// columnsRead data columns, right indicator; -1 unread), of which rowsRead rows were read.
//
// Each read indicator votes for the quantity that its cluster carries (the cluster taken as the
// read row's index mod 3, which the scan's row counter keeps): rows (R − 1) div 3, level and
// (R − 1) mod 3 as 3L + (R − 1) mod 3, or columns C − 1. A read row is then placed at the row
// number of its indicators that agree with the vote; its cluster is taken from the indicators
// (the scan's row counter can disagree), and from the read row's index mod 3 only when the
// voted quantities coincide. Indicators that contradict the vote are treated as misread. A row
// without a usable indicator is placed between placed neighbours when the read rows between
// them are exactly as many as the symbol rows. Rows read twice merge cell by cell: agreeing cells
// kept, disagreeing ones erased. Data slots past columnsRead, when the vote says more columns, are
// erased.
RowIndicatorVote VoteRowIndicators(std::span<const std::int32_t> cells, std::int32_t rowsRead,
                                   std::int32_t columnsRead);

}  // namespace kelvaro
