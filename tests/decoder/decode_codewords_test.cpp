// The walk over corrected data codewords, and the decoder entry on codeword matrices: the result
// codes, the result text and the decoded content.
#include "decoder/decode_codewords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "decoder/decoded_text.h"
#include "decoder/macro_control_block.h"
#include "kelvaro/kelvaro.h"
#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

struct WalkCase {
  const char* what;
  std::vector<std::int32_t> sequence;
  std::int32_t code;
  std::string text;  // checked when the walk succeeds
};

TEST(DecodeDataCodewords, Walks) {
  const WalkCase cases[] = {
      {"text, byte shift, text",
       {5, 1, 913, 65, 119},
       kWalkDone,
       "Text $$$AB$$$\r\nByte $$$41$$$\r\nText $$$D$$$\r\n"},
      {"numeric, and a trailing pad",
       {6, 453, 902, 1, 223, 900},
       kWalkDone,
       "Text $$$PD$$$\r\nNumber $$$ 123$$$\r"},
      {"an ignored codeword cuts",
       {4, 1, 922, 119},
       kWalkDone,
       "Text $$$AB$$$\r\nText $$$D$$$\r\n"},
      // Outside a control block 923 has no meaning of its own either.
      {"923 before any control block cuts",
       {4, 1, 923, 119},
       kWalkDone,
       "Text $$$AB$$$\r\nText $$$D$$$\r\n"},
      {"an ignored codeword keeps the shift",
       {6, 1, 913, 922, 2, 3},
       kWalkDone,
       "Text $$$AB$$$\r\nByte $$$02$$$\r\nText $$$AD$$$\r\n"},
      {"a latch cancels the shift",
       {5, 1, 913, 900, 3},
       kWalkDone,
       "Text $$$AB$$$\r\nText $$$AD$$$\r\n"},
      {"byte groups after 924",
       {7, 924, 109, 326, 368, 127, 330},
       kWalkDone,
       "Byte $$$414243444546$$$\r\n"},
      {"data after a bad number", {5, 902, 200, 900, 1}, kWalkBadNumber, ""},
      {"a bad number at the end", {3, 902, 200}, kWalkBadNumber, ""},
      {"a bad number before a pad", {4, 902, 200, 900}, kWalkBadNumber, ""},
      {"length past the end", {9, 5, 7}, kWalkPastEnd, ""},
      {"length 0", {0, 5, 7}, kWalkZeroLength, ""},
      {"no codewords", {}, kWalkNoCodewords, ""},
      {"codewords past the length are not data", {2, 1, 500, 600}, kWalkDone, "Text $$$AB$$$\r\n"},
      // After a shifted byte the text goes on in the sub-mode latched before it.
      {"Lower resumes after the shift",
       {5, 810, 913, 65, 32},
       kWalkDone,
       "Text $$$a$$$\r\nByte $$$41$$$\r\nText $$$bc$$$\r\n"},
      {"Mixed resumes after the shift",
       {5, 841, 913, 65, 63},
       kWalkDone,
       "Text $$$1$$$\r\nByte $$$41$$$\r\nText $$$23$$$\r\n"},
      {"Punctuation resumes after the shift",
       {6, 865, 32, 913, 65, 32},
       kWalkDone,
       "Text $$$<>$$$\r\nByte $$$41$$$\r\nText $$$<>$$$\r\n"},
      {"a pending shift before it is dropped",
       {6, 810, 29, 913, 65, 32},
       kWalkDone,
       "Text $$$aa$$$\r\nByte $$$41$$$\r\nText $$$bc$$$\r\n"},
      {"across two shifts",
       {7, 810, 913, 65, 913, 66, 32},
       kWalkDone,
       "Text $$$a$$$\r\nByte $$$41$$$\r\nByte $$$42$$$\r\nText $$$bc$$$\r\n"},
      {"a latch after the shift starts Alpha",
       {6, 810, 913, 65, 900, 32},
       kWalkDone,
       "Text $$$a$$$\r\nByte $$$41$$$\r\nText $$$BC$$$\r\n"},
      {"an ignored codeword after the shift starts Alpha",
       {6, 810, 913, 65, 922, 32},
       kWalkDone,
       "Text $$$a$$$\r\nByte $$$41$$$\r\nText $$$BC$$$\r\n"},
      {"other modes start text in Alpha",
       {6, 810, 902, 1, 900, 32},
       kWalkDone,
       "Text $$$a$$$\r\nNumber $$$ $$$\rText $$$BC$$$\r\n"},
  };
  for (const WalkCase& test : cases) {
    DecodedSymbol symbol;
    EXPECT_EQ(DecodeDataCodewords(test.sequence, symbol), test.code) << test.what;
    if (test.code == kWalkDone) {
      EXPECT_EQ(symbol.resultText, test.text) << test.what;
    }
  }
}

struct MarkCase {
  const char* what;
  std::vector<std::int32_t> sequence;
  std::int32_t code;
  std::string text;  // the rest is checked when the walk succeeds
  std::string payload;
  std::vector<std::pair<std::int32_t, std::size_t>> ecis;  // designator, payload position
};

// ECI codewords are consumed with their designators and never show as text; the latched mode,
// a pending byte shift and the text sub-mode all go on across them.
TEST(DecodeDataCodewords, EciMarks) {
  const MarkCase cases[] = {
      {"927 keeps Lower across the mark",
       {10, 927, 3, 810, 32, 927, 7, 94, 179, 900},
       kWalkDone,
       "Text $$$abc$$$\r\nText $$$def$$$\r\n",
       "abcdef",
       {{3, 0}, {7, 3}}},
      {"926 with two codewords",
       {5, 926, 1, 2, 1},
       kWalkDone,
       "Text $$$AB$$$\r\n",
       "AB",
       {{1802, 0}}},
      {"925 with one codeword",
       {5, 1, 925, 5, 1},
       kWalkDone,
       "Text $$$AB$$$\r\nText $$$AB$$$\r\n",
       "ABAB",
       {{810905, 2}}},
      {"between a byte shift and its byte",
       {6, 1, 913, 927, 26, 65},
       kWalkDone,
       "Text $$$AB$$$\r\nByte $$$41$$$\r\n",
       "ABA",
       {{26, 2}}},
      {"inside byte compaction",
       {6, 901, 65, 927, 26, 66},
       kWalkDone,
       "Byte $$$41$$$\r\nByte $$$42$$$\r\n",
       "AB",
       {{26, 1}}},
      {"a designator past the data", {3, 1, 927}, kWalkBadEci, "", "", {}},
      {"926 with one codeword left", {3, 926, 5}, kWalkBadEci, "", "", {}},
      {"a mode codeword as designator", {4, 927, 900, 1}, kWalkBadEci, "", "", {}},
      {"a designator past the sequence", {5, 1, 926, 2}, kWalkPastEnd, "", "", {}},
      {"a designator after a bad number", {5, 902, 200, 927, 3}, kWalkBadNumber, "", "", {}},
  };
  for (const MarkCase& test : cases) {
    DecodedSymbol symbol;
    EXPECT_EQ(DecodeDataCodewords(test.sequence, symbol), test.code) << test.what;
    if (test.code != kWalkDone) continue;
    EXPECT_EQ(symbol.resultText, test.text) << test.what;
    EXPECT_EQ(std::string(symbol.payload.begin(), symbol.payload.end()), test.payload) << test.what;
    ASSERT_EQ(symbol.ecis.size(), test.ecis.size()) << test.what;
    for (std::size_t i = 0; i < test.ecis.size(); ++i) {
      EXPECT_EQ(symbol.ecis[i].designator, test.ecis[i].first) << test.what;
      EXPECT_EQ(symbol.ecis[i].position, test.ecis[i].second) << test.what;
    }
    EXPECT_FALSE(symbol.macro.has_value()) << test.what;
  }
}

struct MacroCase {
  const char* what;
  std::vector<std::int32_t> sequence;
  std::int32_t code;
  std::string text;  // the rest is checked when the walk succeeds
  MacroFields macro;
};

MacroFields Macro(std::int32_t index, std::vector<std::int32_t> fileId, std::string fileIdText) {
  MacroFields fields;
  fields.segmentIndex = index;
  fields.fileId = std::move(fileId);
  fields.fileIdText = std::move(fileIdText);
  return fields;
}

template <typename Field, typename Value>
MacroFields With(MacroFields fields, Field MacroFields::*field, Value value) {
  fields.*field = value;
  return fields;
}

// The data text ends at 928; the control block after it fills the Macro fields alone.
TEST(DecodeDataCodewords, MacroControlBlocks) {
  const MacroCase cases[] = {
      {"segment index, file id and count",
       {13, 1, 89, 900, 928, 111, 101, 123, 456, 923, 1, 111, 105},
       kWalkDone,
       "Text $$$ABC$$$\r\n",
       With(Macro(1, {123, 456}, "123456"), &MacroFields::segmentCount, 5)},
      {"the last segment after numeric data",
       {16, 902, 138, 628, 478, 900, 900, 928, 111, 102, 1, 923, 1, 111, 103, 922},
       kWalkDone,
       "Number $$$ 12345678$$$\r",
       With(With(Macro(2, {1}, "001"), &MacroFields::segmentCount, 3), &MacroFields::lastSegment,
            true)},
      {"no file id, no data", {4, 928, 188, 800}, kWalkDone, "", Macro(70000, {}, "")},
      {"the highest index",
       {5, 1, 928, 222, 199},
       kWalkDone,
       "Text $$$AB$$$\r\n",
       Macro(99999, {}, "")},
      {"names in text, and a byte latch in one",
       {16, 928, 111, 100, 7, 923, 0, 158, 334, 923, 3, 364, 923, 4, 901, 65},
       kWalkDone,
       "",
       With(With(With(Macro(0, {7}, "007"), &MacroFields::fileName, std::string("FILE")),
                 &MacroFields::sender, std::string("ME")),
            &MacroFields::addressee, std::string("A"))},
      {"time stamp, file size and checksum",
       {18, 928, 111, 107, 923, 2, 16, 44, 400, 0, 923, 5, 12, 434, 923, 6, 16, 260},
       kWalkDone,
       "",
       With(With(With(Macro(7, {}, ""), &MacroFields::timeStamp, std::int64_t{1700000000}),
                 &MacroFields::fileSize, std::int64_t{1234}),
            &MacroFields::checksum, 4660)},
      {"file id digits, three a codeword with their leading zeros",
       {8, 928, 111, 100, 471, 1, 0, 899},
       kWalkDone,
       "",
       Macro(0, {471, 1, 0, 899}, "471001000899")},
      {"an index of one codeword", {3, 928, 111}, kWalkBadMacro, "", {}},
      {"an index without its leading 1", {4, 928, 0, 5}, kWalkBadMacro, "", {}},
      {"an index above 99999", {4, 928, 222, 200}, kWalkBadMacro, "", {}},
      {"a mode codeword in the file id", {6, 928, 111, 100, 900, 5}, kWalkBadMacro, "", {}},
      {"an unknown field", {7, 928, 111, 100, 923, 7, 1}, kWalkBadMacro, "", {}},
      {"a field without designator", {5, 928, 111, 100, 923}, kWalkBadMacro, "", {}},
      {"a codeword after the terminator", {6, 928, 111, 100, 922, 5}, kWalkBadMacro, "", {}},
      {"a count that is no number", {7, 928, 111, 100, 923, 1, 200}, kWalkBadMacro, "", {}},
      {"an empty count", {6, 928, 111, 100, 923, 1}, kWalkBadMacro, "", {}},
      {"an ECI inside the block", {7, 928, 111, 100, 927, 3, 1}, kWalkBadMacro, "", {}},
      {"a checksum above 16 bits", {8, 928, 111, 100, 923, 6, 183, 836}, kWalkBadMacro, "", {}},
      {"a file name byte that is no byte",
       {8, 928, 111, 100, 923, 0, 913, 300},
       kWalkBadMacro,
       "",
       {}},
      {"a block past the sequence", {20, 928, 111, 100}, kWalkPastEnd, "", {}},
      {"a block after a bad number", {6, 902, 200, 928, 111, 100}, kWalkBadNumber, "", {}},
  };
  for (const MacroCase& test : cases) {
    DecodedSymbol symbol;
    EXPECT_EQ(DecodeDataCodewords(test.sequence, symbol), test.code) << test.what;
    if (test.code != kWalkDone) continue;
    EXPECT_EQ(symbol.resultText, test.text) << test.what;
    ASSERT_TRUE(symbol.macro.has_value()) << test.what;
    const MacroFields& got = *symbol.macro;
    EXPECT_EQ(got.segmentIndex, test.macro.segmentIndex) << test.what;
    EXPECT_EQ(got.fileId, test.macro.fileId) << test.what;
    EXPECT_EQ(got.fileIdText, test.macro.fileIdText) << test.what;
    EXPECT_EQ(got.fileName, test.macro.fileName) << test.what;
    EXPECT_EQ(got.segmentCount, test.macro.segmentCount) << test.what;
    EXPECT_EQ(got.timeStamp, test.macro.timeStamp) << test.what;
    EXPECT_EQ(got.sender, test.macro.sender) << test.what;
    EXPECT_EQ(got.addressee, test.macro.addressee) << test.what;
    EXPECT_EQ(got.fileSize, test.macro.fileSize) << test.what;
    EXPECT_EQ(got.checksum, test.macro.checksum) << test.what;
    EXPECT_EQ(got.lastSegment, test.macro.lastSegment) << test.what;
  }
}

// One text block of `codewords` codewords "AB", optionally followed by a numeric "123".
std::vector<std::int32_t> LongText(std::int32_t codewords, bool numericAfter) {
  std::vector<std::int32_t> sequence(static_cast<std::size_t>(codewords) + 1, 1);
  if (numericAfter) sequence.insert(sequence.end(), {902, 1, 223});
  sequence[0] = static_cast<std::int32_t>(sequence.size());
  return sequence;
}

TEST(DecodeDataCodewords, ResultTextLimit) {
  struct LimitCase {
    const char* what;
    std::vector<std::int32_t> sequence;
    std::int32_t code;
  };
  // "Text $$$" and "$$$\r\n" around 2 characters per codeword; "Number $$$ 123$$$\r" is 18.
  const LimitCase cases[] = {
      {"4999 characters", LongText(2493, false), kWalkDone},
      {"5001 characters", LongText(2494, false), kWalkTextTooLong},
      {"4999 characters ending in a number", LongText(2484, true), kWalkDone},
      {"5001 characters ending in a number", LongText(2485, true), kWalkTextTooLong},
  };
  for (const LimitCase& test : cases) {
    DecodedSymbol symbol;
    EXPECT_EQ(DecodeDataCodewords(test.sequence, symbol), test.code) << test.what;
    EXPECT_LE(symbol.resultText.size(), 4999u) << test.what;
    if (test.code == kWalkDone) {
      EXPECT_EQ(symbol.resultText.size(), 4999u) << test.what;
    }
  }
}

// A symbol of `columns` data columns: the length descriptor, the data, pads to fill the last
// row, and k check codewords.
struct Symbol {
  std::vector<std::int32_t> codewords;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
};

Symbol MakeSymbol(const std::vector<std::int32_t>& data, std::int32_t k, std::int32_t columns) {
  std::vector<std::int32_t> withLength = data;
  withLength.insert(withLength.begin(), 0);
  while ((withLength.size() + static_cast<std::size_t>(k)) % static_cast<std::size_t>(columns)) {
    withLength.push_back(900);
  }
  withLength[0] = static_cast<std::int32_t>(withLength.size());
  Symbol symbol{testing::EncodeWithChecks(withLength, k), 0, columns};
  symbol.rows = static_cast<std::int32_t>(symbol.codewords.size()) / columns;
  return symbol;
}

void PlaceInMatrix(const Symbol& symbol, CodewordMatrix& matrix) {
  matrix.cells.fill(-1);
  matrix.rowCount = symbol.rows;
  matrix.columnCount = symbol.columns;
  for (std::int32_t r = 0; r < symbol.rows; ++r) {
    matrix.Cell(r, 0) = 7;  // row indicators are not read
    matrix.Cell(r, symbol.columns + 1) = 7;
    for (std::int32_t k = 0; k < symbol.columns; ++k) {
      matrix.Cell(r, k + 1) = symbol.codewords[static_cast<std::size_t>(r * symbol.columns + k)];
    }
  }
}

std::int32_t& DataCell(CodewordMatrix& matrix, std::int32_t index) {
  return matrix.Cell(index / matrix.columnCount, index % matrix.columnCount + 1);
}

std::string Content(const DecodedSymbol& symbol) {
  return std::string(symbol.payload.begin(), symbol.payload.end());
}

// A result that a failed decoding must leave as it was.
DecodedSymbol Untouched() {
  DecodedSymbol symbol;
  symbol.resultText = "untouched";
  symbol.payload = {1, 2, 3};
  symbol.errorsCorrected = 77;
  return symbol;
}

struct EntryCase {
  const char* what;
  Symbol symbol;
  void (*damage)(CodewordMatrix&);
  std::int32_t result;
};

// "AA" at codeword 1 (value 0), then "PDF417"; 8 check codewords, 3 columns.
const std::vector<std::int32_t> kPdf417Text = {0, 453, 178, 121, 239};

TEST(DecodeCodewords, Results) {
  const Symbol text = MakeSymbol(kPdf417Text, 8, 3);
  const Symbol levelZero = MakeSymbol(kPdf417Text, 2, 3);
  std::vector<std::int32_t> shifts;
  for (std::int32_t i = 0; i < 298; ++i) shifts.insert(shifts.end(), {1, 913, 65});
  const EntryCase cases[] = {
      {"clean", text, [](CodewordMatrix&) {}, 0},
      {"one wrong codeword", text, [](CodewordMatrix& o) { DataCell(o, 3) = 17; }, 1},
      {"an unread codeword", text, [](CodewordMatrix& o) { DataCell(o, 3) = -1; }, 1},
      {"an unread codeword that is 0", text, [](CodewordMatrix& o) { DataCell(o, 1) = -1; }, -1},
      {"length misread as n", text, [](CodewordMatrix& o) { DataCell(o, 0) = o.rowCount * 3; }, -1},
      {"length misread as n - 1", text,
       [](CodewordMatrix& o) { DataCell(o, 0) = o.rowCount * 3 - 1; }, -1},
      {"length past n", text, [](CodewordMatrix& o) { DataCell(o, 0) = o.rowCount * 3 + 4; }, -2},
      {"a value above 929", text, [](CodewordMatrix& o) { DataCell(o, 4) = 930; }, -1},
      {"two check codewords, clean", levelZero, [](CodewordMatrix&) {}, 0},
      {"two check codewords, one wrong", levelZero, [](CodewordMatrix& o) { DataCell(o, 3) = 17; },
       -1},
      {"all zero as read", text, [](CodewordMatrix& o) { o.cells.fill(0); }, -2},
      {"all unread", text, [](CodewordMatrix& o) { o.cells.fill(-1); }, -1},
      {"no rows", text, [](CodewordMatrix& o) { o.rowCount = 0; }, -2},
      {"more than 928 codewords", MakeSymbol(std::vector<std::int32_t>(925, 1), 4, 30),
       [](CodewordMatrix&) {}, -1},
      {"rows beyond the matrix", text, [](CodewordMatrix& o) { o.rowCount = kMatrixRows + 1; }, -1},
      {"negative column count", text, [](CodewordMatrix& o) { o.columnCount = -3; }, -1},
      {"result text beyond its limit", MakeSymbol(shifts, 4, 30), [](CodewordMatrix&) {}, -2},
      {"a codeword that is no byte", MakeSymbol({901, 65, 300}, 8, 3), [](CodewordMatrix&) {},
       kDecodeNotItsMode},
      {"a codeword corrected into no byte", MakeSymbol({901, 65, 300}, 8, 3),
       [](CodewordMatrix& o) { DataCell(o, 3) = 65; }, kDecodeNotItsMode},
  };
  CodewordMatrix matrix;
  for (const EntryCase& test : cases) {
    PlaceInMatrix(test.symbol, matrix);
    test.damage(matrix);
    DecodedSymbol symbol = Untouched();
    EXPECT_EQ(DecodeCodewords(matrix, symbol), test.result) << test.what;
    if (test.result >= 0) {
      EXPECT_EQ(symbol.resultText, "Text $$$AAPDF417$$$\r\n") << test.what;
      EXPECT_EQ(Content(symbol), "AAPDF417") << test.what;
      // Here every error location found is one codeword changed.
      EXPECT_EQ(symbol.errorsCorrected, test.result) << test.what;
    } else {
      EXPECT_EQ(symbol.resultText, "untouched") << test.what;
      EXPECT_EQ(symbol.payload, Untouched().payload) << test.what;
      EXPECT_EQ(symbol.errorsCorrected, 77) << test.what;
    }
  }
}

TEST(DecodeCodewords, ContentIsThatOfTheLastSuccess) {
  CodewordMatrix matrix;
  DecodedSymbol symbol;
  PlaceInMatrix(MakeSymbol({1, 913, 200, 902, 1, 223}, 8, 2), matrix);
  ASSERT_EQ(DecodeCodewords(matrix, symbol), 0);
  EXPECT_EQ(symbol.resultText, "Text $$$AB$$$\r\nByte $$$C8$$$\r\nNumber $$$ 123$$$\r");
  EXPECT_EQ(Content(symbol),
            "AB\xC8"
            "123");

  matrix.rowCount = 0;
  ASSERT_LT(DecodeCodewords(matrix, symbol), 0);
  EXPECT_EQ(Content(symbol),
            "AB\xC8"
            "123");
}

// The data codewords after a length descriptor `length` (-1: the right one), and 2^(level+1)
// check codewords.
std::vector<std::int32_t> WithChecks(std::vector<std::int32_t> data, std::int32_t level,
                                     std::int32_t length = -1) {
  data.insert(data.begin(), length < 0 ? static_cast<std::int32_t>(data.size()) + 1 : length);
  return testing::EncodeWithChecks(data, 2 << level);
}

TEST(DecodeCodewords, SequenceEntryResults) {
  struct SequenceCase {
    const char* what;
    std::vector<std::int32_t> codewords;
    std::int32_t level;
    std::int32_t result;
    std::string text = "Text $$$AAPDF417$$$\r\n";  // checked on success
  };
  const std::vector<std::int32_t> data = {0, 453, 178, 121, 239};
  std::vector<std::int32_t> oneWrong = WithChecks(data, 2);
  oneWrong[3] = 17;
  std::vector<std::int32_t> levelZeroWrong = WithChecks(data, 0);
  levelZeroWrong[3] = 17;
  std::vector<std::int32_t> tooHigh = WithChecks(data, 2);
  tooHigh[2] = 930;
  const SequenceCase cases[] = {
      {"clean", WithChecks(data, 2), 2, 0},
      {"one wrong codeword", oneWrong, 2, 1},
      {"level 0, clean", WithChecks(data, 0), 0, 0},
      {"level 0 only detects", levelZeroWrong, 0, -1},
      {"a level above 8", WithChecks(data, 2), 9, -1},
      {"a negative level", WithChecks(data, 2), -1, -1},
      {"no room for the length descriptor", std::vector<std::int32_t>(8, 0), 2, -1},
      {"a value above 929", tooHigh, 2, -1},
      {"more than 928 codewords", WithChecks(std::vector<std::int32_t>(925, 1), 1), 1, -1},
      {"length descriptor 0", WithChecks(data, 2, 0), 2, -2},
      {"length descriptor into the checks", WithChecks(data, 2, 7), 2, -2},
      {"length descriptor short of the checks", WithChecks({0, 453, 900}, 2, 3), 2, 0,
       "Text $$$AAPD$$$\r\n"},
  };
  for (const SequenceCase& test : cases) {
    DecodedSymbol symbol = Untouched();
    EXPECT_EQ(DecodeCodewords(test.codewords, test.level, symbol), test.result) << test.what;
    if (test.result >= 0) {
      EXPECT_EQ(symbol.resultText, test.text) << test.what;
      EXPECT_EQ(symbol.errorsCorrected, test.result) << test.what;
    } else {
      EXPECT_EQ(symbol.resultText, "untouched") << test.what;
    }
  }
}

std::vector<std::uint8_t> Hex(const std::string& digits) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Byte compaction around ECIs as no encoder at hand writes it, and codewords that cannot be what
// their mode says, in symbols with valid check codewords: groups and single bytes are decided
// over the whole run up to the next mode codeword that is not an ECI.
TEST(DecodeCodewords, HandMadeByteRunsAndRefusals) {
  struct HandMadeCase {
    const char* what;
    std::vector<std::int32_t> data;  // after the length descriptor
    std::int32_t walk;
    std::string text = {};  // the rest is checked when the walk succeeds
    std::string payload = {};
    std::vector<EciDesignator> ecis = {};
  };
  const std::vector<std::int32_t> g1 = {109, 326, 368, 127, 330};  // 41 42 43 44 45 46
  const auto with = [](std::vector<std::int32_t> head,
                       std::initializer_list<std::vector<std::int32_t>> parts) {
    for (const std::vector<std::int32_t>& part : parts)
      head.insert(head.end(), part.begin(), part.end());
    return head;
  };
  const HandMadeCase cases[] = {
      // Shift JIS, then EUC-KR with nothing in it, then GB 2312: one group each side.
      {"groups between ECIs",
       {901, 927, 20, 246, 877, 166, 106, 797, 927, 30, 927, 29, 359, 894, 845, 109, 338, 65},
       kWalkDone,
       "Byte $$$935FE4AA8365$$$\r\nByte $$$D6D0CEC4D7D641$$$\r\n",
       "935FE4AA8365D6D0CEC4D7D641",
       {{20, 0}, {30, 6}, {29, 6}}},
      {"an ECI before the first group of 924",
       with({924, 927, 26}, {g1}),
       kWalkDone,
       "Byte $$$414243444546$$$\r\n",
       "414243444546",
       {{26, 0}}},
      {"an ECI after the last group of 924",
       with({924}, {g1, {927, 26, 900, 1}}),
       kWalkDone,
       "Byte $$$414243444546$$$\r\nText $$$AB$$$\r\n",
       "4142434445464142",
       {{26, 6}}},
      {"an ECI between the last group and a single byte of 901",
       with({901}, {g1, {927, 26, 65}}),
       kWalkDone,
       "Byte $$$414243444546$$$\r\nByte $$$41$$$\r\n",
       "41424344454641",
       {{26, 6}}},
      {"exactly five single bytes after an ECI",
       with({901}, {g1, {927, 26, 65, 66, 67, 68, 69}}),
       kWalkDone,
       "Byte $$$414243444546$$$\r\nByte $$$4142434445$$$\r\n",
       "4142434445464142434445",
       {{26, 6}}},
      {"five codewords cut by an ECI stay single bytes",
       {901, 65, 66, 927, 26, 67, 68, 69},
       kWalkDone,
       "Byte $$$4142$$$\r\nByte $$$434445$$$\r\n",
       "4142434445",
       {{26, 2}}},
      {"an ECI does not end the run",
       {901, 65, 66, 67, 68, 69, 927, 26, 70},
       kWalkDone,
       "Byte $$$26D4A08A2905$$$\r\nByte $$$46$$$\r\n",
       "26D4A08A290546",
       {{26, 6}}},
      {"an ignored codeword does",
       {901, 65, 66, 67, 68, 69, 922, 70},
       kWalkDone,
       "Byte $$$4142434445$$$\r\nByte $$$46$$$\r\n",
       "414243444546",
       {}},
      {"ECIs between groups and between single bytes",
       with({901}, {g1, {927, 3, 246, 877, 166, 106, 797, 927, 20, 65, 927, 26, 66}}),
       kWalkDone,
       "Byte $$$414243444546$$$\r\nByte $$$935FE4AA8365$$$\r\nByte $$$41$$$\r\nByte "
       "$$$42$$$\r\n",
       "414243444546935FE4AA83654142",
       {{3, 6}, {20, 12}, {26, 13}}},
      {"a 924 run's left-over bytes across an ECI",
       with({924}, {g1, {65, 927, 26, 66}}),
       kWalkDone,
       "Byte $$$41424344454641$$$\r\nByte $$$42$$$\r\n",
       "4142434445464142",
       {{26, 7}}},
      {"a shifted byte between ECIs",
       {1, 927, 26, 913, 927, 3, 255, 1},
       kWalkDone,
       "Text $$$AB$$$\r\nByte $$$FF$$$\r\nText $$$AB$$$\r\n",
       "4142FF4142",
       {{26, 2}, {3, 2}}},

      {"an ECI inside a group of 901", {901, 65, 66, 927, 26, 67, 68, 69, 70}, kWalkEciInGroup},
      {"an ECI inside a group of 924", {924, 109, 326, 368, 927, 26, 127, 330}, kWalkEciInGroup},
      {"an ECI inside the second group", with({901}, {g1, {246, 927, 26, 877, 166, 106, 797, 65}}),
       kWalkEciInGroup},
      {"a single byte of 256", {901, 65, 256}, kWalkNotAByte},
      {"five codewords of 901 that are no bytes", with({901}, {g1}), kWalkNotAByte},
      {"a shifted byte of 256", {1, 913, 256, 1}, kWalkNotAByte},
      {"a 924 left-over that is no byte", with({924}, {g1, {65, 899}}), kWalkNotAByte},
      {"a left-over that is no byte after an ECI", with({924}, {g1, {927, 26, 300}}),
       kWalkNotAByte},
      {"a group of 2^48", {924, 429, 11, 71, 222, 856}, kWalkGroupTooLarge},
      {"the highest five codewords in 901", {901, 899, 899, 899, 899, 899, 65}, kWalkGroupTooLarge},
      {"a bad number in the last run", {902, 200}, kWalkBadNumber},
      {"a bad second group in the last run",
       {902, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 223, 200},
       kWalkBadNumber},
      {"a bad number before an ECI", {902, 200, 927, 26, 1}, kWalkBadNumber},
  };
  for (const HandMadeCase& test : cases) {
    const std::vector<std::int32_t> codewords = WithChecks(test.data, 2);
    DecodedSymbol walked;
    EXPECT_EQ(DecodeDataCodewords(codewords, walked), test.walk) << test.what;
    DecodedSymbol symbol;
    EXPECT_EQ(DecodeCodewords(codewords, 2, symbol), test.walk == kWalkDone ? 0 : kDecodeNotItsMode)
        << test.what;

    const ReadResult read = DecodeCodewords(std::span<const int>(codewords), 2);
    if (test.walk != kWalkDone) {
      EXPECT_EQ(read.status, ReadStatus::kNotFound) << test.what;
      continue;
    }
    EXPECT_EQ(read.status, ReadStatus::kRead) << test.what;
    EXPECT_EQ(read.resultText, test.text) << test.what;
    EXPECT_EQ(read.payload, Hex(test.payload)) << test.what;
    EXPECT_EQ(read.ecis, test.ecis) << test.what;
  }
}

// Whatever the scan leaves in the matrix, the entry ends with a result code and never writes
// past the text buffer (the sanitizer build watches the rest).
TEST(DecodeCodewords, ArbitraryMatricesGetADefinedOutcome) {
  std::mt19937 rng(11);
  CodewordMatrix matrix;
  for (std::int32_t t = 0; t < 300; ++t) {
    matrix.rowCount = std::uniform_int_distribution<std::int32_t>(-2, kMatrixRows + 2)(rng);
    matrix.columnCount = std::uniform_int_distribution<std::int32_t>(-2, 12)(rng);
    for (std::int32_t& cell : matrix.cells) {
      const std::int32_t pick = std::uniform_int_distribution<std::int32_t>(0, 99)(rng);
      cell = pick < 5    ? -1
             : pick < 7  ? std::uniform_int_distribution<std::int32_t>(-1000, 5000)(rng)
             : pick < 30 ? std::uniform_int_distribution<std::int32_t>(900, 929)(rng)
                         : std::uniform_int_distribution<std::int32_t>(0, 899)(rng);
    }
    // A plausible length descriptor now and then, so that the walk is reached.
    if (t % 2 == 0 && matrix.rowCount > 0 && matrix.columnCount > 0) {
      DataCell(matrix, 0) =
          std::uniform_int_distribution<std::int32_t>(0, matrix.rowCount * matrix.columnCount)(rng);
    }
    DecodedSymbol symbol;
    const std::int32_t result = DecodeCodewords(matrix, symbol);
    ASSERT_TRUE(result >= 0 || result == kDecodeUncorrectable || result == kDecodeWalkFailed ||
                result == kDecodeNotItsMode)
        << result;
    if (result >= 0) {
      ASSERT_LE(symbol.resultText.size(), 4999u);
      ASSERT_LE(symbol.payload.size(), 4999u);
    }
  }
}

TEST(DecodeDataCodewords, ArbitrarySequencesStayWithinTheText) {
  std::mt19937 rng(12);
  for (std::int32_t t = 0; t < 2000; ++t) {
    std::vector<std::int32_t> sequence(std::uniform_int_distribution<std::size_t>(1, 3000)(rng));
    for (std::int32_t& v : sequence) {
      v = std::uniform_int_distribution<std::int32_t>(0, 99)(rng) < 15
              ? std::uniform_int_distribution<std::int32_t>(900, 929)(rng)
              : std::uniform_int_distribution<std::int32_t>(0, 899)(rng);
    }
    sequence[0] = std::uniform_int_distribution<std::int32_t>(0, 3100)(rng);
    DecodedSymbol symbol;
    const std::int32_t code = DecodeDataCodewords(sequence, symbol);
    ASSERT_GE(code, kWalkDone);
    ASSERT_LE(code, kWalkNotData);
    ASSERT_LE(symbol.resultText.size(), 4999u);
  }
}

}  // namespace
}  // namespace kelvaro
