// Byte compaction: groups of five codewords carry six bytes, the codewords left over one byte
// each (modes 901 and 924, and the single byte of a shift, 913).
#pragma once

#include <cstdint>
#include <span>

#include "decoder/decoded_text.h"

namespace kelvaro {

// Appends one "Byte $$$...$$$\r\n" entry, two upper-case hexadecimal digits per byte. Mode 901
// keeps its last five or fewer codewords as single bytes; 913 and 924 group any five.
void DecodeByteBlock(std::span<const std::int32_t> codewords, std::int32_t mode, DecodedText& out);

}  // namespace kelvaro
