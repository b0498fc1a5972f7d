// Base-900 groups to bytes, and the bytes shown as hexadecimal digits.
#include "decoder/byte_compaction.h"

#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"

namespace kelvaro {

namespace {

constexpr std::size_t kGroupCodewords = 5;
constexpr std::int32_t kGroupBytes = 6;

void AppendByte(DecodedText& out, std::uint8_t value) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  AppendTextCharacter(out, kHexDigits[value >> 4]);
  AppendTextCharacter(out, kHexDigits[value & 0x0F]);
  AppendContent(out, value);
}

}  // namespace

void DecodeByteBlock(std::span<const std::int32_t> codewords, std::int32_t mode, DecodedText& out) {
  AppendText(out, "Byte $$$");
  // In mode 901 exactly five remaining codewords are five bytes, not a group.
  const std::size_t keepSingle = mode == kModeByte ? 1 : 0;
  std::size_t next = 0;
  while (codewords.size() - next >= kGroupCodewords + keepSingle) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < kGroupCodewords; ++i) {
      value = value * 900 + static_cast<std::uint64_t>(codewords[next + i]);
    }
    for (std::int32_t shift = 8 * (kGroupBytes - 1); shift >= 0; shift -= 8) {
      AppendByte(out, static_cast<std::uint8_t>(value >> shift));
    }
    next += kGroupCodewords;
  }
  for (; next < codewords.size(); ++next)
    AppendByte(out, static_cast<std::uint8_t>(codewords[next]));
  AppendText(out, "$$$\r\n");
}

}  // namespace kelvaro
