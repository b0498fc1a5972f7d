// The symbol's row count, data column count and error-correction level, held against the
// PDF417 limits.
#pragma once

#include <cstdint>

#include "recognizer/locate/pass_status.h"
#include "recognizer/locate/pdf417.h"
#include "recognizer/read/codeword_matrix_scan.h"

namespace kelvaro {

// kRead to go on, or kNoRows, kBadEcLevel, kBadRowCount or kBadColumnCount.
PassStatus DeriveSymbolDimensions(PDF417& object, const RowScan& scan);

}  // namespace kelvaro
