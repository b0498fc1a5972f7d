// Macro PDF417 control blocks and ECI marks written by a real encoder: the fields and marks come
// back, and neither ever reaches the result text or the payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/character_set.h"
#include "decoder/codeword_matrix.h"
#include "decoder/decode_codewords.h"
#include "tests/decoder/zint_codewords.h"

namespace kelvaro {
namespace {

using testing::EncodeCodewords;
using testing::EncodedSegment;
using testing::EncodeRequest;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Through the sequence entry, and the matrix entry must agree with it.
DecodedSymbol Decode(const EncodeRequest& request) {
  const testing::EncodedCodewords encoded = EncodeCodewords(request);
  DecodedSymbol symbol;
  EXPECT_EQ(DecodeCodewords(encoded.codewords, request.securityLevel, symbol), 0);
  CodewordMatrix matrix;
  matrix.rowCount = encoded.rows;
  matrix.columnCount = encoded.columns;
  for (std::size_t i = 0; i < encoded.codewords.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    matrix.Cell(index / encoded.columns, index % encoded.columns + 1) = encoded.codewords[i];
  }
  DecodedSymbol fromMatrix;
  EXPECT_EQ(DecodeCodewords(matrix, fromMatrix), 0);
  EXPECT_EQ(fromMatrix, symbol);
  return symbol;
}

struct MacroCase {
  const char* what;
  std::string data;
  std::int32_t index;  // 1-based, as the encoder takes it
  std::int32_t count;
  std::string id;
  std::vector<std::int32_t> fileId;
  std::string digits;  // the file id as the decoder gives it back
};

TEST(DecodeZintMacro, ControlBlockFieldsComeBackAndStayOutOfTheText) {
  const MacroCase cases[] = {
      {"first of three", "Hello, world", 1, 3, "001", {1}, "001"},
      {"middle, a long id", "abcdefgh", 2, 5, "123456789", {123, 456, 789}, "123456789"},
      {"last of three", "PDF417", 3, 3, "899000", {899, 0}, "899000"},
      {"numeric data before the block", "1234567890123", 2, 2, "7", {7}, "007"},
      {"byte data before the block", "\x01\x02\x80\xFF\xFE\x7F\x10", 1, 2, "042", {42}, "042"},
      {"no id", "text", 4, 9, "", {}, ""},
  };
  for (const std::int32_t level : {0, 2, 5}) {
    for (const MacroCase& test : cases) {
      EncodeRequest request;
      request.segments = {EncodedSegment{test.data, 0}};
      request.rawBytes = true;
      request.securityLevel = level;
      const DecodedSymbol plain = Decode(request);
      request.structIndex = test.index;
      request.structCount = test.count;
      request.structId = test.id;
      const DecodedSymbol segment = Decode(request);

      ASSERT_TRUE(segment.macro.has_value()) << test.what;
      EXPECT_EQ(segment.macro->segmentIndex, test.index - 1) << test.what;
      EXPECT_EQ(segment.macro->segmentCount, test.count) << test.what;
      EXPECT_EQ(segment.macro->fileId, test.fileId) << test.what;
      EXPECT_EQ(segment.macro->fileIdText, test.digits) << test.what;
      EXPECT_EQ(segment.macro->lastSegment, test.index == test.count) << test.what;
      EXPECT_FALSE(segment.macro->fileName.has_value()) << test.what;
      // The same data without the control block decode to the same text and payload.
      EXPECT_EQ(segment.payload, Bytes(test.data)) << test.what;
      EXPECT_EQ(segment.resultText, plain.resultText) << test.what;
      EXPECT_EQ(segment.payload, plain.payload) << test.what;
      EXPECT_FALSE(plain.macro.has_value()) << test.what;
    }
  }
}

struct EciCase {
  const char* what;
  std::vector<EncodedSegment> segments;  // UTF-8, for the encoder to convert
  std::string payload;                   // the bytes in the symbol's own sets
  std::vector<EciMark> ecis;
};

TEST(DecodeZintEci, MarksComeBackAndTheTextReadsInItsSet) {
  const EciCase cases[] = {
      {"UTF-8",
       {{"\xCE\xA9 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5", 26}},
       "\xCE\xA9 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
       {{26, 0}}},
      {"ISO 8859-7", {{"\xCE\x91\xCE\xB2\xCE\xB3 abc", 9}}, "\xC1\xE2\xE3 abc", {{9, 0}}},
      {"ISO 8859-5", {{"\xD0\x94\xD0\xB0", 7}}, "\xB4\xD0", {{7, 0}}},
      {"three segments",
       {{"Gr\xC3\xBC\xC3\x9F"
         "e",
         3},
        {"\xCE\x91\xCE\xB2\xCE\xB3", 9},
        {"\xE2\x82\xAC", 26}},
       "Gr\xFC\xDF"
       "e\xC1\xE2\xE3\xE2\x82\xAC",
       {{3, 0}, {9, 5}, {26, 8}}},
      {"text goes on in Lower across a mark", {{"abc", 3}, {"def", 7}}, "abcdef", {{3, 0}, {7, 3}}},
      {"a designator of two codewords", {{"xyz", 1000}}, "xyz", {{1000, 0}}},
  };
  for (const EciCase& test : cases) {
    EncodeRequest request;
    request.segments = test.segments;
    const DecodedSymbol symbol = Decode(request);
    EXPECT_EQ(symbol.payload, Bytes(test.payload)) << test.what;
    ASSERT_EQ(symbol.ecis.size(), test.ecis.size()) << test.what;
    for (std::size_t i = 0; i < test.ecis.size(); ++i) {
      EXPECT_EQ(symbol.ecis[i].designator, test.ecis[i].designator) << test.what;
      EXPECT_EQ(symbol.ecis[i].position, test.ecis[i].position) << test.what;
    }
    if (test.ecis.back().designator == 1000) continue;  // not a character set
    std::string utf8;
    for (const EncodedSegment& segment : test.segments) utf8 += segment.data;
    EXPECT_EQ(ContentAsUtf8(symbol), utf8) << test.what;
  }
}

std::string Listing(const std::vector<std::int32_t>& codewords) {
  std::string text;
  for (const std::int32_t v : codewords) text += std::to_string(v) + " ";
  return text;
}

// The encoder latches byte compaction again after a mark between segments of bytes; whichever
// mode and split of groups and single bytes it chooses on either side, the bytes come back.
TEST(DecodeZintEci, ByteSegmentsOnBothSidesOfAMarkComeBack) {
  for (std::size_t first = 1; first <= 12; ++first) {
    for (std::size_t second = 1; second <= 12; ++second) {
      std::string a;
      std::string b;
      for (std::size_t i = 0; i < first; ++i) a.push_back(static_cast<char>(0x80 + i * 37 % 128));
      for (std::size_t i = 0; i < second; ++i) b.push_back(static_cast<char>(0xA0 + i * 11 % 96));
      EncodeRequest request;
      request.segments = {{a, 3}, {b, 4}};
      request.rawBytes = true;
      const testing::EncodedCodewords encoded = EncodeCodewords(request);
      const std::string what = std::to_string(first) + " + " + std::to_string(second) +
                               " bytes: " + Listing(encoded.codewords);
      const DecodedSymbol symbol = Decode(request);
      EXPECT_EQ(symbol.payload, Bytes(a + b)) << what;
      EXPECT_EQ(symbol.ecis, (std::vector<EciMark>{{3, 0}, {4, first}})) << what;
    }
  }
}

// The Shift JIS bytes of the report, as this encoder writes them: a group of six bytes after 924,
// then the mark.
TEST(DecodeZintEci, ShiftJisBytesBeforeAMark) {
  EncodeRequest request;
  request.segments = {{"\xE7\x82\xB9\xE8\x8C\x97\xE3\x83\x86", 20}, {"\xED\x95\x9C", 30}};
  const testing::EncodedCodewords encoded = EncodeCodewords(request);
  const DecodedSymbol symbol = Decode(request);
  EXPECT_EQ(symbol.payload, Bytes("\x93\x5F\xE4\xAA\x83\x65\xC7\xD1"))
      << Listing(encoded.codewords);
  EXPECT_EQ(symbol.ecis, (std::vector<EciMark>{{20, 0}, {30, 6}})) << Listing(encoded.codewords);
}

TEST(DecodeZintEci, TextAfterAMarkIsNotRelatched) {
  EncodeRequest request;
  request.segments = {{"abc", 3}, {"def", 7}};
  EXPECT_EQ(Decode(request).resultText, "Text $$$abc$$$\r\nText $$$def$$$\r\n");
}

TEST(DecodeZintEci, WithoutAMarkTheDefaultIsLatin1) {
  EncodeRequest request;
  request.segments = {{"caf\xC3\xA9", 0}};
  const DecodedSymbol symbol = Decode(request);
  EXPECT_EQ(symbol.payload, Bytes("caf\xE9"));
  EXPECT_TRUE(symbol.ecis.empty());
  EXPECT_EQ(ContentAsUtf8(symbol), "caf\xC3\xA9");
}

}  // namespace
}  // namespace kelvaro
