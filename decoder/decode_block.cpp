// Dispatch of a block to the text, byte or numeric decoder.
#include "decoder/decode_block.h"

#include <algorithm>

#include "decoder/byte_compaction.h"
#include "decoder/numeric_compaction.h"

namespace kelvaro {

void DecodeBlock(std::span<const std::int32_t> codewords, std::int32_t mode,
                 TextSubMode& textSubMode, DecodedText& out) {
  if (std::any_of(codewords.begin(), codewords.end(),
                  [](std::int32_t v) { return v < 0 || v >= kFirstModeCodeword; })) {
    return;
  }
  const std::size_t contentStart = out.content.size();
  BlockMode blockMode = BlockMode::kText;
  switch (mode) {
    case kModeText:
      textSubMode = DecodeTextBlock(codewords, out, textSubMode);
      break;
    case kModeByte:
    case kModeByteShift:
    case kModeByteGroups:
      DecodeByteBlock(codewords, mode, out);
      blockMode = BlockMode::kByte;
      break;
    case kModeNumeric:
      DecodeNumericBlock(codewords, out);
      blockMode = BlockMode::kNumeric;
      break;
    default:
      return;
  }
  const auto first = out.content.begin() + static_cast<std::ptrdiff_t>(contentStart);
  out.blocks.push_back(
      DecodedBlock{blockMode, std::vector<std::uint8_t>(first, out.content.end())});
}

}  // namespace kelvaro
