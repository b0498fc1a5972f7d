// Byte compaction: groups of five codewords carry six bytes, the codewords left over one byte
// each (modes 901 and 924, and the single byte of a shift, 913).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decoder/block_status.h"
#include "decoder/decoded_text.h"

namespace kelvaro {

// A stretch of a byte-compaction run between ECIs: the run's codewords before it, and how many
// of the whole run's codewords form groups of five. ECIs do not count as codewords of the run.
struct ByteRunPlace {
  std::size_t offset = 0;
  std::size_t grouped = 0;
};

// The grouped codewords of a run of `count` byte codewords: mode 901 keeps its last five or fewer
// as single bytes, 924 only what is left below five, and the single codeword of 913 is a byte.
std::size_t GroupedCodewords(std::size_t count, std::int32_t mode);

// Appends one "Byte $$$...$$$\r\n" entry, two upper-case hexadecimal digits per byte, for the
// stretch at `place`. A stretch that starts or ends inside a group, a group worth 2^48 or more or
// a single byte codeword of 256 or more is refused, and nothing is appended.
BlockStatus DecodeByteBlock(std::span<const std::int32_t> codewords, ByteRunPlace place,
                            DecodedText& out);

}  // namespace kelvaro
