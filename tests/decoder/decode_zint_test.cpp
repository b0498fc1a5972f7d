// The decoder against a real encoder: payloads encoded by zint come back byte for byte, through
// the matrix, the correction and every compaction mode the encoder chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "decoder/decode_codewords.h"
#include "tests/decoder/zint_codewords.h"

namespace kelvaro {
namespace {

void PlaceInMatrix(const testing::EncodedCodewords& encoded, CodewordMatrix& matrix) {
  matrix.cells.fill(-1);
  matrix.rowCount = encoded.rows;
  matrix.columnCount = encoded.columns;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(encoded.codewords.size()); ++i) {
    matrix.Cell(i / encoded.columns, i % encoded.columns + 1) =
        encoded.codewords[static_cast<std::size_t>(i)];
  }
}

// Runs of upper and lower case, digits, punctuation and raw bytes, so that the encoder moves
// between all text sub-modes, numeric and byte compaction, and shifts single bytes out of text.
std::vector<std::uint8_t> MixedPayload(std::mt19937& rng) {
  static const std::string kPools[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ ", "abcdefghijklmnopqrstuvwxyz ",
                                       "0123456789", "&\r\t,:#-.$/+%*=^ ",
                                       ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'"};
  std::vector<std::uint8_t> payload;
  const std::int32_t runs = std::uniform_int_distribution<std::int32_t>(1, 12)(rng);
  for (std::int32_t r = 0; r < runs; ++r) {
    const std::int32_t kind = std::uniform_int_distribution<std::int32_t>(0, 5)(rng);
    const std::int32_t length = kind == 2 ? std::uniform_int_distribution<std::int32_t>(1, 60)(rng)
                                          : std::uniform_int_distribution<std::int32_t>(1, 12)(rng);
    for (std::int32_t i = 0; i < length; ++i) {
      if (kind == 5) {
        payload.push_back(static_cast<std::uint8_t>(rng() & 0xFF));
      } else {
        const std::string& pool = kPools[kind];
        payload.push_back(static_cast<std::uint8_t>(
            pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)]));
      }
    }
  }
  return payload;
}

TEST(DecodeCodewords, ZintPayloadsComeBack) {
  std::mt19937 rng(417);
  CodewordMatrix matrix;
  DecodedSymbol symbol;
  std::int32_t encodedCount = 0;
  for (std::int32_t t = 0; t < 300; ++t) {
    const std::vector<std::uint8_t> payload = MixedPayload(rng);
    const std::int32_t level = std::uniform_int_distribution<std::int32_t>(0, 5)(rng);
    const std::int32_t columns = std::uniform_int_distribution<std::int32_t>(1, 30)(rng);
    testing::EncodedCodewords encoded;
    try {
      encoded = testing::EncodeCodewords(payload, level, columns);
    } catch (const std::runtime_error&) {
      continue;  // too much data for these settings
    }
    ++encodedCount;
    PlaceInMatrix(encoded, matrix);
    ASSERT_EQ(DecodeCodewords(matrix, symbol), 0) << "payload " << t;
    ASSERT_EQ(symbol.payload, payload) << "payload " << t;
    // The sequence entry, given the level, agrees with the matrix entry.
    DecodedSymbol fromSequence;
    ASSERT_EQ(DecodeCodewords(encoded.codewords, level, fromSequence), 0) << "payload " << t;
    ASSERT_EQ(fromSequence.payload, payload) << "payload " << t;
    ASSERT_EQ(fromSequence.resultText, symbol.resultText) << "payload " << t;

    if (level == 0) continue;
    // One wrong data codeword, past the length descriptor, is corrected back.
    const auto position =
        std::uniform_int_distribution<std::size_t>(1, encoded.codewords.size() - 1)(rng);
    std::int32_t& cell = matrix.Cell(static_cast<std::int32_t>(position) / encoded.columns,
                                     static_cast<std::int32_t>(position) % encoded.columns + 1);
    cell = (cell + 1) % 929;
    ASSERT_EQ(DecodeCodewords(matrix, symbol), 1) << "payload " << t;
    ASSERT_EQ(symbol.payload, payload) << "payload " << t;
    ASSERT_EQ(symbol.errorsCorrected, 1) << "payload " << t;
  }
  std::printf("%d of 300 payloads encoded and decoded\n", encodedCount);
}

TEST(DecodeCodewords, ZintTextResumesInLowerAfterAShiftedByte) {
  const std::string text = "abcdefgh\x80ijklmnop";
  const std::vector<std::uint8_t> payload(text.begin(), text.end());
  const testing::EncodedCodewords encoded = testing::EncodeCodewords(payload, 2, 2);
  ASSERT_NE(std::find(encoded.codewords.begin(), encoded.codewords.end(), 913),
            encoded.codewords.end());
  CodewordMatrix matrix;
  PlaceInMatrix(encoded, matrix);
  DecodedSymbol symbol;
  ASSERT_EQ(DecodeCodewords(matrix, symbol), 0);
  EXPECT_EQ(symbol.resultText, "Text $$$abcdefgh$$$\r\nByte $$$80$$$\r\nText $$$ijklmnop$$$\r\n");
  EXPECT_EQ(symbol.payload, payload);
}

}  // namespace
}  // namespace kelvaro
