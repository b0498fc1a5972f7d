// The public text of a payload put together by the caller: the same text a read gives its own
// symbol, each stretch in its designator's set, and nothing where the designators do not fit.
#include "kelvaro/payload_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

TEST(PayloadAsUtf8, ReadsEachStretchInItsSet) {
  struct Case {
    const char* what;
    std::string payload;
    std::vector<EciDesignator> ecis;
    std::optional<std::string> utf8;
  };
  for (const Case& c : {
           Case{"no designator: ISO 8859-1", "\xE9", {}, "\xC3\xA9"},
           Case{"Greek after the default", "\xE9\xE1", {{9, 1}}, "\xC3\xA9\xCE\xB1"},
           Case{"UTF-8 from the start", "\xCE\xB1", {{26, 0}}, "\xCE\xB1"},
           Case{"a cut UTF-8 sequence", "\xCE", {{26, 0}}, std::nullopt},
           Case{"binary", "AB", {{899, 0}}, std::nullopt},
           Case{"a designator past the payload", "A", {{9, 2}}, std::nullopt},
           Case{"designators out of order", "ABC", {{9, 2}, {26, 1}}, std::nullopt},
       }) {
    const std::vector<std::uint8_t> payload = testing::Bytes(c.payload);
    EXPECT_EQ(PayloadAsUtf8(payload, c.ecis), c.utf8) << c.what;
  }
}

TEST(PayloadAsUtf8, GivesTheTextOfARead) {
  const testing::ModuleRows symbol = testing::EncodePdf417Segments(
      {{"caf\xC3\xA9 ", 3}, {"\xCE\xB1\xCE\xB2\xCE\xB3", 9}, {"\xD0\x96", 7}});
  const testing::RecordedRead read =
      testing::ReadRecorded(testing::DrawSymbol(symbol, testing::DrawRequest{2, 6, 20}));
  ASSERT_TRUE(read.Read());
  const ReadResult& result = read.First();
  ASSERT_FALSE(result.ecis.empty());
  ASSERT_TRUE(result.text.has_value());
  EXPECT_EQ(PayloadAsUtf8(result.payload, result.ecis), result.text);
  EXPECT_EQ(*result.text, "caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3\xD0\x96");
}

}  // namespace
}  // namespace kelvaro
