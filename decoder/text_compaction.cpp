// The four sub-mode tables and the latch and shift rules of text compaction.
#include "decoder/text_compaction.h"

#include <array>

#include "decoder/decoded_text.h"

namespace kelvaro {

namespace {

// A table entry is a character (0..127) or one of these actions.
enum Action : std::int16_t {
  kLatchAlpha = -1,
  kLatchLower = -2,
  kLatchMixed = -3,
  kLatchPunctuation = -4,
  kShiftAlpha = -5,
  kShiftPunctuation = -6,
};

using SubModeTable = std::array<std::int16_t, 30>;

constexpr SubModeTable MakeLetters(char first, std::int16_t value27, std::int16_t value28) {
  SubModeTable table{};
  for (std::int16_t i = 0; i < 26; ++i) table[static_cast<std::size_t>(i)] = first + i;
  table[26] = ' ';
  table[27] = value27;
  table[28] = value28;
  table[29] = kShiftPunctuation;
  return table;
}

constexpr std::array<SubModeTable, 4> kTables = {
    MakeLetters('A', kLatchLower, kLatchMixed),
    MakeLetters('a', kShiftAlpha, kLatchMixed),
    SubModeTable{'0',         '1',
                 '2',         '3',
                 '4',         '5',
                 '6',         '7',
                 '8',         '9',
                 '&',         '\r',
                 '\t',        ',',
                 ':',         '#',
                 '-',         '.',
                 '$',         '/',
                 '+',         '%',
                 '*',         '=',
                 '^',         kLatchPunctuation,
                 ' ',         kLatchLower,
                 kLatchAlpha, kShiftPunctuation},
    SubModeTable{';', '<',  '>',  '@', '[', '\\', ']', '_', '`',  '~',
                 '!', '\r', '\t', ',', ':', '\n', '-', '.', '$',  '/',
                 '"', '|',  '*',  '(', ')', '?',  '{', '}', '\'', kLatchAlpha},
};

std::int16_t Entry(TextSubMode subMode, std::int32_t value) {
  return kTables[static_cast<std::size_t>(subMode)][static_cast<std::size_t>(value)];
}

}  // namespace

TextSubMode DecodeTextBlock(std::span<const std::int32_t> codewords, DecodedText& out,
                            TextSubMode startSubMode) {
  AppendText(out, "Text $$$");
  TextSubMode latched = startSubMode;
  TextSubMode current = startSubMode;
  for (const std::int32_t codeword : codewords) {
    if (codeword < 0 || codeword >= 900) continue;  // not a text codeword: no table entry
    for (const std::int32_t value : {codeword / 30, codeword % 30}) {
      // A shift covers this one value; the latched sub-mode is back for the next.
      const std::int16_t entry = Entry(current, value);
      current = latched;
      switch (entry) {
        case kLatchAlpha:
          latched = current = TextSubMode::kAlpha;
          break;
        case kLatchLower:
          latched = current = TextSubMode::kLower;
          break;
        case kLatchMixed:
          latched = current = TextSubMode::kMixed;
          break;
        case kLatchPunctuation:
          latched = current = TextSubMode::kPunctuation;
          break;
        case kShiftAlpha:
          current = TextSubMode::kAlpha;
          break;
        case kShiftPunctuation:
          current = TextSubMode::kPunctuation;
          break;
        default:
          AppendTextCharacter(out, static_cast<char>(entry));
          AppendContent(out, static_cast<std::uint8_t>(entry));
          break;
      }
    }
  }
  AppendText(out, "$$$\r\n");
  return latched;
}

}  // namespace kelvaro
