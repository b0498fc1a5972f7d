// Several zint symbols drawn on one white picture, in bands of symbols side by side, for the
// tests of pictures that hold more than one symbol.
#pragma once

#include <cstdint>
#include <vector>

#include "recognizer/image/raster.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro::testing {

struct SheetSymbol {
  SymbolRequest request;
  DrawRequest draw{2, 6, 0};
  std::int32_t modulesCut = 0;      // blanked at the symbol's right end
  std::int32_t modulesCutLeft = 0;  // and at its left end
};

struct SheetLayout {
  std::int32_t across = 1;   // symbols per band, left to right; the bands run top to bottom
  std::int32_t gap = 20;     // white pixels between neighbours
  std::int32_t stagger = 0;  // each band starts this many pixels right of the one above
  std::int32_t margin = 20;  // around the whole sheet
};

// Throws std::runtime_error when the encoder refuses a request.
Raster DrawSheet(const std::vector<SheetSymbol>& symbols, const SheetLayout& layout);

}  // namespace kelvaro::testing
