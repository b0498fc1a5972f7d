// The decoding that extended attempts use: the matrix as the pass read it, and when that fails the
// row indicators' dimensions and row numbers with unread cells corrected as erasures.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/codeword_matrix.h"
#include "decoder/decoded_symbol.h"

namespace kelvaro {

// The symbol as the decoding that succeeded saw it.
struct ExtendedDecodeDimensions {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t ecLevel = -1;
  bool fromIndicators = false;  // read by the row indicators and erasures
  bool rowsReversed = false;    // and they put the rows read in reverse order
};

// A decoding that succeeded: the content and the dimensions it saw.
struct ExtendedDecoded {
  DecodedSymbol symbol;
  ExtendedDecodeDimensions dimensions;
};

// A codeword sequence (c[0] the length descriptor, then data, then 2^(ecLevel+1) check
// codewords) of which the codewords at `erasures`, and any value outside 0..928, are unknown.
// Corrected within the erasure margin and kept only when a word beyond repair would pass by
// chance less than once in 10^7 (C(n − e, t) · 928^t / 929^(k − e)); the length descriptor must
// then be exactly n − k, as every symbol writes it. Negative on failure (symbol left as it was),
// else the errors found, with symbol's errorsCorrected and erasuresCorrected filled.
std::int32_t DecodeWithErasures(std::span<const std::int32_t> codewords,
                                std::span<const std::int32_t> erasures, std::int32_t ecLevel,
                                DecodedSymbol& symbol);

// The matrix as DecodeCodewords takes it, kept when its corrections pass the same trust
// test with no erasure at the indicators' level; when that fails, the row indicators vote the
// dimensions and place the rows, and DecodeWithErasures decides. Negative on failure, else the
// errors corrected (an erasure is not counted: its cost is in the trust test above).
std::int32_t DecodeExtended(const CodewordMatrix& matrix, DecodedSymbol& symbol,
                            ExtendedDecodeDimensions& dimensions);

}  // namespace kelvaro
