// Base 900 to decimal on a fixed array of 45 digits: fifteen codewords below 900 stay below 10^45.
#include "decoder/numeric_compaction.h"

#include <algorithm>
#include <array>

#include "decoder/decoded_text.h"

namespace kelvaro {

namespace {

constexpr std::size_t kGroupCodewords = 15;
constexpr std::size_t kDigits = 45;

// Least significant digit first.
using Digits = std::array<std::int32_t, kDigits>;

void MultiplyAdd(Digits& digits, std::int32_t factor, std::int32_t addend) {
  std::int32_t carry = addend;
  for (std::int32_t& digit : digits) {
    const std::int32_t product = digit * factor + carry;
    digit = product % 10;
    carry = product / 10;
  }
}

void AppendGroup(std::span<const std::int32_t> group, bool last, DecodedText& out) {
  Digits digits{};
  for (const std::int32_t codeword : group) MultiplyAdd(digits, 900, codeword);

  AppendText(out, "Number $$$ ");
  std::size_t i = kDigits;
  while (i > 0 && digits[i - 1] == 0) --i;
  if (i > 0 && digits[i - 1] != 1) {
    AppendText(out, "<xxx>");
    out.numericError = true;
  } else if (i > 0) {
    // The leading 1 only marks where the digits begin, so that leading zeros survive.
    for (--i; i > 0; --i) {
      const char digit = static_cast<char>('0' + digits[i - 1]);
      AppendTextCharacter(out, digit);
      AppendContent(out, static_cast<std::uint8_t>(digit));
    }
  }
  // The block's last entry ends without its line feed.
  AppendText(out, last ? "$$$\r" : "$$$\r\n");
}

}  // namespace

void DecodeNumericBlock(std::span<const std::int32_t> codewords, DecodedText& out) {
  for (std::size_t next = 0; next < codewords.size(); next += kGroupCodewords) {
    const std::size_t count = std::min(kGroupCodewords, codewords.size() - next);
    AppendGroup(codewords.subspan(next, count), next + count == codewords.size(), out);
  }
}

}  // namespace kelvaro
