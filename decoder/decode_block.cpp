// Dispatch of a block to the text, byte or numeric decoder.
#include "decoder/decode_block.h"

#include <algorithm>

#include "decoder/numeric_compaction.h"

namespace kelvaro {

BlockStatus DecodeBlock(std::span<const std::int32_t> codewords, std::int32_t mode,
                        TextSubMode& textSubMode, DecodedText& out, ByteRunPlace place) {
  if (std::any_of(codewords.begin(), codewords.end(),
                  [](std::int32_t v) { return v < 0 || v >= kFirstModeCodeword; })) {
    return BlockStatus::kNotData;
  }
  const std::size_t contentStart = out.content.size();
  BlockMode blockMode = BlockMode::kText;
  BlockStatus status = BlockStatus::kDecoded;
  switch (mode) {
    case kModeText:
      textSubMode = DecodeTextBlock(codewords, out, textSubMode);
      break;
    case kModeByte:
    case kModeByteShift:
    case kModeByteGroups:
      status = DecodeByteBlock(codewords, place, out);
      blockMode = BlockMode::kByte;
      break;
    case kModeNumeric:
      status = DecodeNumericBlock(codewords, out);
      blockMode = BlockMode::kNumeric;
      break;
    default:
      return BlockStatus::kDecoded;
  }
  if (status != BlockStatus::kDecoded) return status;
  const auto first = out.content.begin() + static_cast<std::ptrdiff_t>(contentStart);
  out.blocks.push_back(
      DecodedBlock{blockMode, std::vector<std::uint8_t>(first, out.content.end())});
  return status;
}

}  // namespace kelvaro
