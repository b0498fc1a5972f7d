// Dispatch of a block to the text, byte or numeric decoder.
#include "decoder/decode_block.h"

#include <algorithm>

#include "decoder/byte_compaction.h"
#include "decoder/numeric_compaction.h"

namespace kelvaro {

void DecodeBlock(std::span<const std::int32_t> codewords, std::int32_t mode,
                 TextSubMode& textSubMode) {
  if (std::any_of(codewords.begin(), codewords.end(),
                  [](std::int32_t v) { return v < 0 || v >= kFirstModeCodeword; })) {
    return;
  }
  switch (mode) {
    case kModeText:
      textSubMode = DecodeTextBlock(codewords, textSubMode);
      break;
    case kModeByte:
    case kModeByteShift:
    case kModeByteGroups:
      DecodeByteBlock(codewords, mode);
      break;
    case kModeNumeric:
      DecodeNumericBlock(codewords);
      break;
    default:
      break;
  }
}

}  // namespace kelvaro
