// The mode codewords that cut the data codewords into blocks, and the dispatch of one block to
// its text, byte or numeric decoder.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/decoded_text.h"
#include "decoder/text_compaction.h"

namespace kelvaro {

inline constexpr std::int32_t kModeText = 900;
inline constexpr std::int32_t kModeByte = 901;
inline constexpr std::int32_t kModeNumeric = 902;
inline constexpr std::int32_t kModeByteShift = 913;
inline constexpr std::int32_t kModeByteGroups = 924;
// Codewords from here on are mode codewords, below are data.
inline constexpr std::int32_t kFirstModeCodeword = 900;

// Appends the block's entries for `mode` (900 text, 901/913/924 byte, 902 numeric; any other
// mode appends nothing) and one record of its content to out.blocks. A text block starts latched
// in `textSubMode` and leaves there the sub-mode it ended in. Codewords outside 0..899 are not
// data: the block then appends nothing.
void DecodeBlock(std::span<const std::int32_t> codewords, std::int32_t mode,
                 TextSubMode& textSubMode, DecodedText& out);

}  // namespace kelvaro
