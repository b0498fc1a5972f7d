// The mode codewords that cut the data codewords into blocks, and the dispatch of one block to
// its text, byte or numeric decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decoder/block_status.h"
#include "decoder/byte_compaction.h"
#include "decoder/decoded_text.h"
#include "decoder/text_compaction.h"

namespace kelvaro {

inline constexpr std::int32_t kModeText = 900;
inline constexpr std::int32_t kModeByte = 901;
inline constexpr std::int32_t kModeNumeric = 902;
inline constexpr std::int32_t kModeByteShift = 913;
inline constexpr std::int32_t kModeByteGroups = 924;
inline constexpr std::int32_t kEciLarge = 925;
inline constexpr std::int32_t kEciTwoCodewords = 926;
inline constexpr std::int32_t kEciSmall = 927;
// Codewords from here on are mode codewords, below are data.
inline constexpr std::int32_t kFirstModeCodeword = 900;

// The designator codewords that follow an ECI codeword; 0 for any other codeword.
constexpr std::size_t EciDesignatorCount(std::int32_t codeword) {
  switch (codeword) {
    case kEciTwoCodewords:
      return 2;
    case kEciLarge:
    case kEciSmall:
      return 1;
    default:
      return 0;
  }
}

// Appends the block's entries for `mode` (900 text, 901/913/924 byte, 902 numeric; any other
// mode appends nothing) and one record of its content to out.blocks. A text block starts latched
// in `textSubMode` and leaves there the sub-mode it ended in; a byte block is the stretch of its
// run at `place`. A block with a codeword that cannot be what its mode says, or outside 0..899,
// is refused: nothing is appended and the status says why.
BlockStatus DecodeBlock(std::span<const std::int32_t> codewords, std::int32_t mode,
                        TextSubMode& textSubMode, DecodedText& out, ByteRunPlace place);

}  // namespace kelvaro
