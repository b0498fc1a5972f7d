// The symbol's row count, data column count and error-correction level, held against the
// PDF417 limits.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"
#include "recognizer/read/codeword_matrix_scan.h"

namespace kelvaro {

// 0 to go on, or the pass status 7, 11, 12 or 13.
std::int32_t DeriveSymbolDimensions(PDF417& object, const RowScan& scan);

}  // namespace kelvaro
