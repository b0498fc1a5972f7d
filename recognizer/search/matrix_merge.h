// The codeword matrices that the twenty attempts read but could not decode, combined: each placed
// by its row indicators, agreeing cells kept and disagreeing ones erased.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoder/codeword_matrix.h"
#include "decoder/decoded_symbol.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/read/row_indicator_vote.h"

namespace kelvaro {

// What a pass read, kept for the merge.
struct ReadMatrix {
  CodewordMatrix matrix;
  std::array<PixelPoint, 8> edgePoints{};
  std::int32_t threshold = 0;
};

ReadMatrix KeepMatrix(const CodewordMatrix& matrix, const std::array<PixelPoint, 8>& edgePoints,
                      std::int32_t threshold);

struct MergedMatrix {
  bool usable = false;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t ecLevel = -1;
  std::int32_t merged = 0;              // matrices that agreed on these dimensions
  std::size_t first = 0;                // the first of them, whose outline stands for the symbol
  bool rowsReversed = false;            // as the first of them was read (see RowIndicatorVote)
  std::vector<std::int32_t> codewords;  // rows · columns, -1 erased
  std::vector<std::int32_t> erasures;
};

// Votes each matrix's row indicators; those whose dimensions and level are the ones most of them
// give (the first such among equals) are combined position by position: a value read alike in
// every matrix that read the position is kept, a position read differently or nowhere is erased.
// Not usable when no matrix's indicators place it.
MergedMatrix MergeMatrices(std::span<const ReadMatrix> matrices);

// One matrix placed by its row indicators alone, as MergeMatrices of it alone gives it.
MergedMatrix PlaceMatrix(const ReadMatrix& matrix);

// The merge of all matrices decoded with erasures, then each matrix alone when the merge fails
// (a wild matrix can erase what the others read well). Negative on failure, else the errors
// corrected, with `used` the matrix that decoded.
std::int32_t DecodeMerged(std::span<const ReadMatrix> matrices, DecodedSymbol& symbol,
                          MergedMatrix& used);

}  // namespace kelvaro
