// Base-900 groups to bytes, and the bytes shown as hexadecimal digits. Every codeword is checked
// before the first byte is appended, so that a refused stretch leaves nothing behind.
#include "decoder/byte_compaction.h"

#include <algorithm>

#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"

namespace kelvaro {

namespace {

constexpr std::size_t kGroupCodewords = 5;
constexpr std::size_t kGroupBytes = 6;
constexpr std::uint64_t kGroupLimit = std::uint64_t{1} << (8 * kGroupBytes);
constexpr std::int32_t kByteLimit = 256;

void AppendByte(DecodedText& out, std::uint8_t value) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  AppendTextCharacter(out, kHexDigits[value >> 4]);
  AppendTextCharacter(out, kHexDigits[value & 0x0F]);
  AppendContent(out, value);
}

std::uint64_t GroupValue(std::span<const std::int32_t> group) {
  std::uint64_t value = 0;
  for (const std::int32_t v : group) value = value * 900 + static_cast<std::uint64_t>(v);
  return value;
}

bool InsideGroup(std::size_t position, std::size_t grouped) {
  return position < grouped && position % kGroupCodewords != 0;
}

}  // namespace

std::size_t GroupedCodewords(std::size_t count, std::int32_t mode) {
  switch (mode) {
    case kModeByte:
      // Exactly five codewords at the end are five bytes, not a group.
      return count == 0 ? 0 : (count - 1) / kGroupCodewords * kGroupCodewords;
    case kModeByteGroups:
      return count / kGroupCodewords * kGroupCodewords;
    default:
      return 0;
  }
}

BlockStatus DecodeByteBlock(std::span<const std::int32_t> codewords, ByteRunPlace place,
                            DecodedText& out) {
  const std::size_t end = place.offset + codewords.size();
  if (InsideGroup(place.offset, place.grouped) || InsideGroup(end, place.grouped)) {
    return BlockStatus::kEciInGroup;
  }
  const std::size_t groupedHere =
      place.grouped > place.offset ? std::min(place.grouped - place.offset, codewords.size()) : 0;
  const std::span<const std::int32_t> groups = codewords.first(groupedHere);
  const std::span<const std::int32_t> singles = codewords.subspan(groupedHere);
  for (std::size_t next = 0; next < groups.size(); next += kGroupCodewords) {
    if (GroupValue(groups.subspan(next, kGroupCodewords)) >= kGroupLimit) {
      return BlockStatus::kGroupTooLarge;
    }
  }
  if (std::any_of(singles.begin(), singles.end(), [](std::int32_t v) { return v >= kByteLimit; })) {
    return BlockStatus::kNotAByte;
  }

  AppendText(out, "Byte $$$");
  for (std::size_t next = 0; next < groups.size(); next += kGroupCodewords) {
    const std::uint64_t value = GroupValue(groups.subspan(next, kGroupCodewords));
    for (std::size_t i = kGroupBytes; i > 0; --i) {
      AppendByte(out, static_cast<std::uint8_t>(value >> (8 * (i - 1))));
    }
  }
  for (const std::int32_t v : singles) AppendByte(out, static_cast<std::uint8_t>(v));
  AppendText(out, "$$$\r\n");
  return BlockStatus::kDecoded;
}

}  // namespace kelvaro
