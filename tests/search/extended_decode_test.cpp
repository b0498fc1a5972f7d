// The erasure decoding of extended reads: where the margin and the trust test draw the line, and
// the length descriptor checked like data.
#include "recognizer/search/extended_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/decode_codewords.h"
#include "decoder/erasure_correction.h"
#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

// "HELLO" in text compaction, then pad codewords: a sequence of n codewords at `level`, its
// descriptor `descriptor` (0: n − k, as symbols write it).
std::vector<std::int32_t> Sequence(std::int32_t n, std::int32_t level,
                                   std::int32_t descriptor = 0) {
  const std::int32_t k = 2 << level;
  std::vector<std::int32_t> data{descriptor == 0 ? n - k : descriptor, 214, 341, 449};
  while (static_cast<std::int32_t>(data.size()) < n - k) data.push_back(900);
  return testing::EncodeWithChecks(data, k);
}

std::vector<std::int32_t> First(std::int32_t count, std::int32_t from = 0) {
  std::vector<std::int32_t> positions;
  for (std::int32_t i = 0; i < count; ++i) positions.push_back(from + i);
  return positions;
}

struct Case {
  const char* name;
  std::int32_t n, level;
  std::int32_t erasures;  // erased from position 1 on, values replaced by 0
  std::int32_t errors;    // changed values after the erasures
  std::int32_t descriptor;
  std::int32_t expected;  // the return value, or -1 / -2
};

TEST(ExtendedDecode, ErasuresAndErrorsWithinTheTrustedBound) {
  const Case cases[] = {
      {"clean", 40, 3, 0, 0, 0, 0},
      {"k - 3 erasures leave three checks", 40, 3, 13, 0, 0, 0},
      {"k - 2 erasures: within the margin, not trusted", 40, 3, 14, 0, 0, -1},
      {"errors and erasures", 60, 4, 10, 8, 0, 8},
      {"one error more than the margin leaves", 60, 4, 10, 11, 0, -1},
      {"at the margin", 60, 4, 10, 10, 0, 10},
      {"level 0 detects but never corrects", 20, 0, 1, 0, 0, -1},
      {"a short descriptor in a valid codeword is refused", 40, 3, 0, 0, 20, -2},
      {"a descriptor beyond the data is refused", 40, 3, 0, 0, 30, -2},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> received = Sequence(c.n, c.level, c.descriptor);
    const std::vector<std::int32_t> erased = First(c.erasures, 1);
    for (std::int32_t p : erased) received[static_cast<std::size_t>(p)] = -1;
    for (std::int32_t i = 0; i < c.errors; ++i) {
      auto& v = received[static_cast<std::size_t>(1 + c.erasures + 2 * i)];
      v = (v + 17) % 929;
    }
    DecodedSymbol symbol;
    symbol.resultText = "untouched";
    const std::int32_t r = DecodeWithErasures(received, erased, c.level, symbol);
    EXPECT_EQ(r, c.expected) << c.name;
    if (r < 0) {
      EXPECT_EQ(symbol.resultText, "untouched") << c.name;
      continue;
    }
    EXPECT_EQ(std::string(symbol.payload.begin(), symbol.payload.end()), "HELLO") << c.name;
    EXPECT_EQ(symbol.erasuresCorrected, c.erasures) << c.name;
    EXPECT_EQ(symbol.errorsCorrected, c.errors) << c.name;
  }
}

TEST(ExtendedDecode, ValuesOutsideTheCodewordsAreErasures) {
  std::vector<std::int32_t> received = Sequence(30, 3);
  received[2] = 929;
  received[3] = 5000;
  DecodedSymbol symbol;
  EXPECT_EQ(DecodeWithErasures(received, {}, 3, symbol), 0);
  EXPECT_EQ(symbol.erasuresCorrected, 2);
  EXPECT_LT(DecodeWithErasures(received, std::vector<std::int32_t>{30}, 3, symbol), 0);
  EXPECT_LT(DecodeWithErasures(received, {}, 9, symbol), 0);
}

// Corrected codewords that cannot be what their mode says fail as the matrix decoding fails them.
TEST(ExtendedDecode, ACodewordThatIsNoByteIsRefusedWithItsOwnResult) {
  const std::int32_t k = 2 << 3;
  std::vector<std::int32_t> data{0, 901, 65, 300};
  while (data.size() < 24) data.push_back(900);
  data[0] = static_cast<std::int32_t>(data.size());
  std::vector<std::int32_t> received = testing::EncodeWithChecks(data, k);
  received[3] = -1;
  DecodedSymbol symbol;
  EXPECT_EQ(DecodeWithErasures(received, std::vector<std::int32_t>{3}, 3, symbol),
            kDecodeNotItsMode);
}

}  // namespace
}  // namespace kelvaro
