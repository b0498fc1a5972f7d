// Text, byte and numeric blocks: their entries in the result text and their decoded content.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "decoder/byte_compaction.h"
#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"

namespace kelvaro {
namespace {

// Text codewords from pairs of values; an odd count is padded with the shift value 29.
std::vector<std::int32_t> FromValues(std::vector<std::int32_t> values) {
  if (values.size() % 2 == 1) values.push_back(29);
  std::vector<std::int32_t> codewords;
  for (std::size_t i = 0; i < values.size(); i += 2)
    codewords.push_back(values[i] * 30 + values[i + 1]);
  return codewords;
}

std::vector<std::int32_t> Range(std::vector<std::int32_t> prefix, std::int32_t first,
                                std::int32_t last) {
  for (std::int32_t v = first; v <= last; ++v) prefix.push_back(v);
  return prefix;
}

std::vector<std::int32_t> Repeated(std::int32_t value, std::size_t count,
                                   const std::vector<std::int32_t>& tail) {
  std::vector<std::int32_t> codewords(count, value);
  codewords.insert(codewords.end(), tail.begin(), tail.end());
  return codewords;
}

struct BlockCase {
  const char* what;
  std::vector<std::int32_t> codewords;
  std::int32_t mode;
  std::string text;
  std::string content;
  BlockStatus status = BlockStatus::kDecoded;
};

TEST(DecodeBlock, Entries) {
  const BlockCase cases[] = {
      {"text with a dropped trailing shift",
       {453, 178, 121, 239},
       kModeText,
       "Text $$$PDF417$$$\r\n",
       "PDF417"},
      {"shift to Alpha from Lower", {837, 30}, kModeText, "Text $$$Ba$$$\r\n", "Ba"},
      {"Punctuation 29 latches Alpha after a shift",
       {869, 871},
       kModeText,
       "Text $$$B$$$\r\n",
       "B"},
      {"Alpha table", FromValues(Range({}, 0, 26)), kModeText,
       "Text $$$ABCDEFGHIJKLMNOPQRSTUVWXYZ $$$\r\n", "ABCDEFGHIJKLMNOPQRSTUVWXYZ "},
      {"Lower table", FromValues(Range({27}, 0, 26)), kModeText,
       "Text $$$abcdefghijklmnopqrstuvwxyz $$$\r\n", "abcdefghijklmnopqrstuvwxyz "},
      {"Mixed table", FromValues(Range(Range({28}, 0, 24), 26, 26)), kModeText,
       "Text $$$0123456789&\r\t,:#-.$/+%*=^ $$$\r\n", "0123456789&\r\t,:#-.$/+%*=^ "},
      {"Punctuation table", FromValues(Range({28, 25}, 0, 28)), kModeText,
       "Text $$$;<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'$$$\r\n", ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'"},
      {"latches between Mixed and Lower", FromValues({28, 1, 27, 1, 28, 28, 1}), kModeText,
       "Text $$$1bB$$$\r\n", "1bB"},
      {"byte group of 924",
       {109, 326, 368, 127, 330},
       kModeByteGroups,
       "Byte $$$414243444546$$$\r\n",
       "ABCDEF"},
      {"five single bytes of 901",
       {65, 66, 67, 68, 69},
       kModeByte,
       "Byte $$$4142434445$$$\r\n",
       "ABCDE"},
      // The same five codewords as the 924 group: as single bytes three of them are no byte.
      {"901 keeps five codewords that are no bytes",
       {109, 326, 368, 127, 330},
       kModeByte,
       "",
       "",
       BlockStatus::kNotAByte},
      {"901 group then a single byte",
       {109, 326, 368, 127, 330, 65},
       kModeByte,
       "Byte $$$41424344454641$$$\r\n",
       "ABCDEFA"},
      {"901 group then five single bytes",
       {109, 326, 368, 127, 330, 65, 66, 67, 68, 69},
       kModeByte,
       "Byte $$$4142434445464142434445$$$\r\n",
       "ABCDEFABCDE"},
      {"924 with four codewords left",
       {65, 66, 67, 255},
       kModeByteGroups,
       "Byte $$$414243FF$$$\r\n",
       "ABC\xFF"},
      {"924 with a left-over codeword that is no byte",
       {109, 326, 368, 127, 330, 65, 256},
       kModeByteGroups,
       "",
       "",
       BlockStatus::kNotAByte},
      {"the highest group",
       {429, 11, 71, 222, 855},
       kModeByteGroups,
       "Byte $$$FFFFFFFFFFFF$$$\r\n",
       std::string(6, '\xFF')},
      {"a group of 2^48",
       {429, 11, 71, 222, 856},
       kModeByteGroups,
       "",
       "",
       BlockStatus::kGroupTooLarge},
      {"a group of 2^48 in 901",
       {429, 11, 71, 222, 856, 65},
       kModeByte,
       "",
       "",
       BlockStatus::kGroupTooLarge},
      {"byte shift", {65}, kModeByteShift, "Byte $$$41$$$\r\n", "A"},
      {"byte shift of 255", {255}, kModeByteShift, "Byte $$$FF$$$\r\n", "\xFF"},
      {"byte shift of no byte", {300}, kModeByteShift, "", "", BlockStatus::kNotAByte},
      {"numeric with its leading 1", {1, 223}, kModeNumeric, "Number $$$ 123$$$\r", "123"},
      {"numeric zeros after the 1", {100}, kModeNumeric, "Number $$$ 00$$$\r", "00"},
      {"numeric without the 1", {200}, kModeNumeric, "", "", BlockStatus::kBadNumber},
      {"numeric value 0", {0}, kModeNumeric, "Number $$$ $$$\r", ""},
      {"45 digits",
       {874, 223, 532, 264, 888, 236, 358, 185, 93, 795, 72, 289, 146, 822, 199},
       kModeNumeric,
       "Number $$$ " + std::string(44, '9') + "$$$\r",
       std::string(44, '9')},
      {"16 codewords make two groups", Repeated(0, 13, {1, 223, 100}), kModeNumeric,
       "Number $$$ 123$$$\r\nNumber $$$ 00$$$\r", "12300"},
      {"a bad first group refuses the block", Repeated(899, 15, {1, 223}), kModeNumeric, "", "",
       BlockStatus::kBadNumber},
      {"a bad last group refuses the block", Repeated(0, 13, {1, 223, 200}), kModeNumeric, "", "",
       BlockStatus::kBadNumber},
      {"a mode without a decoder", {65}, 903, "", ""},
      {"a codeword that is not data", {65, 900}, kModeText, "", "", BlockStatus::kNotData},
  };
  for (const BlockCase& test : cases) {
    DecodedText out;
    TextSubMode subMode = TextSubMode::kAlpha;
    // A whole byte run without ECIs.
    const ByteRunPlace place{0, GroupedCodewords(test.codewords.size(), test.mode)};
    EXPECT_EQ(DecodeBlock(test.codewords, test.mode, subMode, out, place), test.status)
        << test.what;
    EXPECT_EQ(out.text, test.text) << test.what;
    EXPECT_EQ(std::string(out.content.begin(), out.content.end()), test.content) << test.what;
    EXPECT_EQ(out.numericError, test.status == BlockStatus::kBadNumber) << test.what;
    // A block that makes an entry is recorded once, with the content it added.
    ASSERT_EQ(out.blocks.size(), test.text.empty() ? 0u : 1u) << test.what;
    if (!out.blocks.empty()) {
      const BlockMode mode = test.mode == kModeText      ? BlockMode::kText
                             : test.mode == kModeNumeric ? BlockMode::kNumeric
                                                         : BlockMode::kByte;
      EXPECT_EQ(out.blocks[0].mode, mode) << test.what;
      EXPECT_EQ(out.blocks[0].bytes, out.content) << test.what;
    }
  }
}

TEST(GroupedCodewords, DependOnTheModeAndTheWholeRun) {
  struct GroupCase {
    std::size_t count;
    std::int32_t mode;
    std::size_t grouped;
  };
  const GroupCase cases[] = {
      {0, kModeByte, 0},         {1, kModeByte, 0},       {5, kModeByte, 0},
      {6, kModeByte, 5},         {10, kModeByte, 5},      {11, kModeByte, 10},
      {4, kModeByteGroups, 0},   {5, kModeByteGroups, 5}, {9, kModeByteGroups, 5},
      {10, kModeByteGroups, 10}, {1, kModeByteShift, 0},
  };
  for (const GroupCase& test : cases) {
    EXPECT_EQ(GroupedCodewords(test.count, test.mode), test.grouped)
        << test.count << " codewords in mode " << test.mode;
  }
}

// A 901 run of two groups and a single byte, cut by ECIs into stretches: a stretch may start
// and end between groups and between single bytes, never inside a group.
TEST(DecodeByteBlock, StretchesOfARun) {
  const std::vector<std::int32_t> run = {109, 326, 368, 127, 330, 246, 877, 166, 106, 797, 65};
  const std::size_t grouped = GroupedCodewords(run.size(), kModeByte);
  struct StretchCase {
    std::size_t offset;
    std::size_t length;
    BlockStatus status;
    std::string text;
  };
  const StretchCase cases[] = {
      {0, 11, BlockStatus::kDecoded, "Byte $$$414243444546935FE4AA836541$$$\r\n"},
      {0, 5, BlockStatus::kDecoded, "Byte $$$414243444546$$$\r\n"},
      {5, 5, BlockStatus::kDecoded, "Byte $$$935FE4AA8365$$$\r\n"},
      {5, 6, BlockStatus::kDecoded, "Byte $$$935FE4AA836541$$$\r\n"},
      {10, 1, BlockStatus::kDecoded, "Byte $$$41$$$\r\n"},
      {0, 3, BlockStatus::kEciInGroup, ""},
      {3, 2, BlockStatus::kEciInGroup, ""},
      {5, 4, BlockStatus::kEciInGroup, ""},
      {9, 2, BlockStatus::kEciInGroup, ""},
  };
  for (const StretchCase& test : cases) {
    DecodedText out;
    const std::span<const std::int32_t> stretch =
        std::span<const std::int32_t>(run).subspan(test.offset, test.length);
    EXPECT_EQ(DecodeByteBlock(stretch, ByteRunPlace{test.offset, grouped}, out), test.status)
        << test.offset << "+" << test.length;
    EXPECT_EQ(out.text, test.text) << test.offset << "+" << test.length;
  }
}

TEST(DecodeTextBlock, StartsInAndReturnsTheLatchedSubMode) {
  DecodedText out;
  // Lower from the start; 28 latches Mixed, and the pending shift at the end is dropped.
  EXPECT_EQ(DecodeTextBlock(FromValues({1, 28, 1}), out, TextSubMode::kLower), TextSubMode::kMixed);
  EXPECT_EQ(out.text, "Text $$$b1$$$\r\n");
}

}  // namespace
}  // namespace kelvaro
