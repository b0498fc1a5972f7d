// The walk over corrected data codewords, and the decoder entry on codeword matrices: the result
// codes, the result text and the decoded content.
#include "decoder/decode_codewords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "decoder/decoded_text.h"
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
      {"data after a bad number", {5, 902, 200, 900, 1}, kWalkAfterBadNumber, ""},
      {"a bad number at the end", {3, 902, 200}, kWalkDone, "Number $$$ <xxx>$$$\r"},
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
    EXPECT_EQ(DecodeDataCodewords(test.sequence), test.code) << test.what;
    if (test.code == kWalkDone) {
      EXPECT_EQ(DecodedText(), test.text) << test.what;
    }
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
    EXPECT_EQ(DecodeDataCodewords(test.sequence), test.code) << test.what;
    EXPECT_LE(DecodedText().size(), 4999u) << test.what;
    if (test.code == kWalkDone) {
      EXPECT_EQ(DecodedText().size(), 4999u) << test.what;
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

void PlaceInMatrix(const Symbol& symbol, PDF417& object) {
  object.cells.fill(-1);
  object.rowCount = symbol.rows;
  object.columnCount = symbol.columns;
  for (std::int32_t r = 0; r < symbol.rows; ++r) {
    object.Cell(r, 0) = 7;  // row indicators are not read
    object.Cell(r, symbol.columns + 1) = 7;
    for (std::int32_t k = 0; k < symbol.columns; ++k) {
      object.Cell(r, k + 1) = symbol.codewords[static_cast<std::size_t>(r * symbol.columns + k)];
    }
  }
}

std::int32_t& DataCell(PDF417& object, std::int32_t index) {
  return object.Cell(index / object.columnCount, index % object.columnCount + 1);
}

std::string Content() {
  const std::span<const std::uint8_t> content = DecodedContent();
  return std::string(content.begin(), content.end());
}

struct EntryCase {
  const char* what;
  Symbol symbol;
  void (*damage)(PDF417&);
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
      {"clean", text, [](PDF417&) {}, 0},
      {"one wrong codeword", text, [](PDF417& o) { DataCell(o, 3) = 17; }, 1},
      {"an unread codeword", text, [](PDF417& o) { DataCell(o, 3) = -1; }, 1},
      {"an unread codeword that is 0", text, [](PDF417& o) { DataCell(o, 1) = -1; }, -1},
      {"length misread as n", text, [](PDF417& o) { DataCell(o, 0) = o.rowCount * 3; }, -1},
      {"length misread as n - 1", text, [](PDF417& o) { DataCell(o, 0) = o.rowCount * 3 - 1; }, -1},
      {"length past n", text, [](PDF417& o) { DataCell(o, 0) = o.rowCount * 3 + 4; }, -2},
      {"a value above 929", text, [](PDF417& o) { DataCell(o, 4) = 930; }, -1},
      {"two check codewords, clean", levelZero, [](PDF417&) {}, 0},
      {"two check codewords, one wrong", levelZero, [](PDF417& o) { DataCell(o, 3) = 17; }, -1},
      {"all zero as read", text, [](PDF417& o) { o.cells.fill(0); }, -2},
      {"all unread", text, [](PDF417& o) { o.cells.fill(-1); }, -1},
      {"no rows", text, [](PDF417& o) { o.rowCount = 0; }, -2},
      {"more than 928 codewords", MakeSymbol(std::vector<std::int32_t>(925, 1), 4, 30),
       [](PDF417&) {}, -1},
      {"rows beyond the matrix", text, [](PDF417& o) { o.rowCount = kMatrixRows + 1; }, -1},
      {"negative column count", text, [](PDF417& o) { o.columnCount = -3; }, -1},
      {"result text beyond its limit", MakeSymbol(shifts, 4, 30), [](PDF417&) {}, -2},
  };
  PDF417 object;
  for (const EntryCase& test : cases) {
    PlaceInMatrix(test.symbol, object);
    test.damage(object);
    std::array<char, 10000> resultText;
    resultText.fill('x');
    EXPECT_EQ(DecodeCodewords(object, resultText), test.result) << test.what;
    if (test.result >= 0) {
      EXPECT_EQ(std::string(resultText.data()), "Text $$$AAPDF417$$$\r\n") << test.what;
      EXPECT_EQ(Content(), "AAPDF417") << test.what;
    } else {
      EXPECT_TRUE(std::all_of(resultText.begin(), resultText.end(), [](char c) {
        return c == 'x';
      })) << test.what;
    }
  }
}

TEST(DecodeCodewords, ContentIsThatOfTheLastSuccess) {
  PDF417 object;
  std::array<char, 10000> resultText{};
  PlaceInMatrix(MakeSymbol({1, 913, 200, 902, 1, 223}, 8, 2), object);
  ASSERT_EQ(DecodeCodewords(object, resultText), 0);
  EXPECT_EQ(std::string(resultText.data()),
            "Text $$$AB$$$\r\nByte $$$C8$$$\r\nNumber $$$ 123$$$\r");
  EXPECT_EQ(Content(),
            "AB\xC8"
            "123");

  object.rowCount = 0;
  ASSERT_LT(DecodeCodewords(object, resultText), 0);
  EXPECT_EQ(Content(),
            "AB\xC8"
            "123");
}

TEST(DecodeCodewords, RefusesABufferTooSmallForTheText) {
  PDF417 object;
  PlaceInMatrix(MakeSymbol(kPdf417Text, 8, 3), object);
  std::array<char, 21> justTooSmall{};  // the text has 21 characters and needs its zero
  EXPECT_EQ(DecodeCodewords(object, justTooSmall), -2);
  std::array<char, 22> enough{};
  EXPECT_EQ(DecodeCodewords(object, enough), 0);
}

// Whatever the scan leaves in the matrix, the entry ends with a result code and never writes
// past the text buffer (the sanitizer build watches the rest).
TEST(DecodeCodewords, ArbitraryMatricesGetADefinedOutcome) {
  std::mt19937 rng(11);
  PDF417 object;
  std::array<char, 10000> resultText{};
  for (std::int32_t t = 0; t < 300; ++t) {
    object.rowCount = std::uniform_int_distribution<std::int32_t>(-2, kMatrixRows + 2)(rng);
    object.columnCount = std::uniform_int_distribution<std::int32_t>(-2, 12)(rng);
    for (std::int32_t& cell : object.cells) {
      const std::int32_t pick = std::uniform_int_distribution<std::int32_t>(0, 99)(rng);
      cell = pick < 5    ? -1
             : pick < 7  ? std::uniform_int_distribution<std::int32_t>(-1000, 5000)(rng)
             : pick < 30 ? std::uniform_int_distribution<std::int32_t>(900, 929)(rng)
                         : std::uniform_int_distribution<std::int32_t>(0, 899)(rng);
    }
    // A plausible length descriptor now and then, so that the walk is reached.
    if (t % 2 == 0 && object.rowCount > 0 && object.columnCount > 0) {
      DataCell(object, 0) =
          std::uniform_int_distribution<std::int32_t>(0, object.rowCount * object.columnCount)(rng);
    }
    resultText.fill('x');
    const std::int32_t result = DecodeCodewords(object, resultText);
    ASSERT_GE(result, -2);
    if (result >= 0) {
      ASSERT_NE(std::find(resultText.begin(), resultText.begin() + 5000, '\0'),
                resultText.begin() + 5000);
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
    const std::int32_t code = DecodeDataCodewords(sequence);
    ASSERT_GE(code, kWalkDone);
    ASSERT_LE(code, kWalkTextTooLong);
    ASSERT_LE(DecodedText().size(), 4999u);
  }
}

}  // namespace
}  // namespace kelvaro
