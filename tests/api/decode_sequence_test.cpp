// Decoding codewords that come without a picture, against sequences from a real encoder.
#include <gtest/gtest.h>

#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/decoder/zint_codewords.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

// Encodes one payload at security levels 1, 3 and 5 and checks that the untouched codewords decode
// to it with nothing corrected. Two altered copies of that sequence then feed a table of cases,
// run afresh for each level. Cases expected to read must return the payload and the exact
// correction count; the others must return kNotFound and an empty payload.
TEST(DecodeCodewords, EncodedSequencesComeBackAndDamageIsCorrectedOrRefused) {
  const std::vector<std::uint8_t> data = testing::Bytes("Codewords from elsewhere: 12345678901234");
  for (const std::int32_t level : {1, 3, 5}) {
    const testing::EncodedCodewords encoded = testing::EncodeCodewords(data, level, 4);
    const std::vector<int> clean(encoded.codewords.begin(), encoded.codewords.end());

    const ReadResult read = DecodeCodewords(clean, level);
    ASSERT_EQ(read.status, ReadStatus::kRead) << level;
    EXPECT_EQ(read.payload, data);
    EXPECT_EQ(read.ecLevel, level);
    EXPECT_EQ(read.errorsCorrected, 0);
    EXPECT_EQ(read.attempt, -1);

    struct Case {
      const char* name;
      std::vector<int> codewords;
      int level;
      ReadStatus status;
      // Compared only when status is kRead; the refused rows just fill it with 0.
      std::int32_t corrected;
    };
    std::vector<int> damaged = clean;
    // Level 1 gives 4 / 2 = 2 errors, level 3 gives 8 and level 5 gives 32.
    const std::size_t correctable = (std::size_t{2} << level) / 2;
    for (std::size_t i = 0; i < correctable; ++i) {
      // Spreads the errors evenly from index 0; the exact count expected below needs these
      // positions to be distinct.
      int& codeword = damaged[i * damaged.size() / correctable];
      // Stays within 0..899 and always differs from the old value: 895 becomes 2.
      codeword = (codeword + 7) % 900;
    }
    std::vector<int> ruined = clean;
    // Starts at index 0, so at least half of the whole sequence is wrong, not just half the check
    // codewords' number.
    for (std::size_t i = 0; i < ruined.size(); i += 2) ruined[i] = (ruined[i] + 1) % 900;
    for (const Case& c : {
             Case{"half the check codewords' worth of errors", damaged, level, ReadStatus::kRead,
                  static_cast<std::int32_t>(correctable)},
             Case{"every other codeword wrong", ruined, level, ReadStatus::kNotFound, 0},
             Case{"a level that the symbol does not have", clean, level + 1, ReadStatus::kNotFound,
                  0},
             Case{"no level at all", clean, -1, ReadStatus::kNotFound, 0},
             Case{"no codewords", {}, level, ReadStatus::kNotFound, 0},
         }) {
      const ReadResult result = DecodeCodewords(c.codewords, c.level);
      EXPECT_EQ(result.status, c.status) << c.name << ", level " << level;
      if (c.status == ReadStatus::kRead) {
        EXPECT_EQ(result.payload, data) << c.name;
        EXPECT_EQ(result.errorsCorrected, c.corrected) << c.name;
      } else {
        EXPECT_TRUE(result.payload.empty()) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
