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

Digits ToDecimal(std::span<const std::int32_t> group) {
  Digits digits{};
  for (const std::int32_t codeword : group) MultiplyAdd(digits, 900, codeword);
  return digits;
}

// The count of digits up to the most significant one that is not 0.
std::size_t Significant(const Digits& digits) {
  std::size_t i = kDigits;
  while (i > 0 && digits[i - 1] == 0) --i;
  return i;
}

// The leading 1 only marks where the digits begin, so that leading zeros survive; 0 has no digits.
bool IsNumber(const Digits& digits) {
  const std::size_t count = Significant(digits);
  return count == 0 || digits[count - 1] == 1;
}

void AppendGroup(const Digits& digits, bool last, DecodedText& out) {
  AppendText(out, "Number $$$ ");
  for (std::size_t i = Significant(digits); i > 1; --i) {
    const char digit = static_cast<char>('0' + digits[i - 2]);
    AppendTextCharacter(out, digit);
    AppendContent(out, static_cast<std::uint8_t>(digit));
  }
  // The block's last entry ends without its line feed.
  AppendText(out, last ? "$$$\r" : "$$$\r\n");
}

template <typename Action>
void ForEachGroup(std::span<const std::int32_t> codewords, Action&& action) {
  for (std::size_t next = 0; next < codewords.size(); next += kGroupCodewords) {
    const std::size_t count = std::min(kGroupCodewords, codewords.size() - next);
    action(ToDecimal(codewords.subspan(next, count)), next + count == codewords.size());
  }
}

}  // namespace

BlockStatus DecodeNumericBlock(std::span<const std::int32_t> codewords, DecodedText& out) {
  bool valid = true;
  ForEachGroup(codewords,
               [&valid](const Digits& digits, bool) { valid = valid && IsNumber(digits); });
  if (!valid) {
    out.numericError = true;
    return BlockStatus::kBadNumber;
  }
  ForEachGroup(codewords,
               [&out](const Digits& digits, bool last) { AppendGroup(digits, last, out); });
  return BlockStatus::kDecoded;
}

}  // namespace kelvaro
