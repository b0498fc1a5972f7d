// Numeric compaction: groups of up to fifteen base-900 codewords, each a decimal number whose
// leading digit 1 is a marker and not part of the digits.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/block_status.h"
#include "decoder/decoded_text.h"

namespace kelvaro {

// Appends one "Number $$$ ...$$$\r\n" entry per group; the last entry loses its line feed. A
// group not led by the digit 1 refuses the block: nothing is appended, the numeric-error flag is
// raised and the result is kBadNumber.
BlockStatus DecodeNumericBlock(std::span<const std::int32_t> codewords, DecodedText& out);

}  // namespace kelvaro
