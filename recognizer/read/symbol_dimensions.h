// The symbol's row count, data column count and error-correction level, held against the
// PDF417 limits.
#pragma once

#include <cstdint>

#include "decoder/codeword_matrix.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/read/codeword_matrix_scan.h"

namespace kelvaro {

// Sets the dimensions and level of `matrix` from the scan and its left indicators. kRead to go on,
// or kNoRows, kBadEcLevel, kBadRowCount or kBadColumnCount.
PassStatus DeriveSymbolDimensions(CodewordMatrix& matrix, const RowScan& scan);

}  // namespace kelvaro
