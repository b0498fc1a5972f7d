// The boundaries between codeword columns, fitted from sample lines laid across the symbol
// between the inner edges of its start and stop patterns.
#pragma once

#include <cstdint>

#include "recognizer/locate/outline.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// 0 with `boundaryCount` set and the boundary ends in the object, or the pass status 5.
std::int32_t FindColumnBoundaries(PDF417& object, const EdgeLines& lines,
                                  std::int32_t sampleLineCount, std::int32_t& boundaryCount);

}  // namespace kelvaro
