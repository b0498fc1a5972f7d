// The payload as UTF-8: single-byte sets through their tables, UTF-8 validated, and the stretches
// between ECI marks each in its own set.
#include "decoder/character_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

struct BytesCase {
  const char* what;
  std::int32_t designator;
  std::string bytes;
  std::optional<std::string> utf8;
};

TEST(BytesAsUtf8, CharacterSets) {
  const BytesCase cases[] = {
      {"ISO 8859-1", 3, "caf\xE9 \xA9", "caf\xC3\xA9 \xC2\xA9"},
      {"ISO 8859-1 by its GLI", 1, "\xFF", "\xC3\xBF"},
      {"cp437", 2, "\x82\xB0", "\xC3\xA9\xE2\x96\x91"},
      {"cp437 by GLI 0", 0, "\x9B", "\xC2\xA2"},
      {"ISO 8859-2", 4,
       "\xA3\xF3"
       "d\xBC",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA"},
      {"ISO 8859-5 Cyrillic", 7, "\xB4\xD0", "\xD0\x94\xD0\xB0"},
      {"ISO 8859-7 Greek", 9, "\xC1\xE2\xE3", "\xCE\x91\xCE\xB2\xCE\xB3"},
      {"ISO 8859-7 undefined byte", 9, "\xAE", std::nullopt},
      {"ISO 8859-15 euro", 17, "\xA4", "\xE2\x82\xAC"},
      {"ISO 8859-3 undefined byte", 5, "\xA5", std::nullopt},
      {"Windows-1250", 21, "\x8A", "\xC5\xA0"},
      {"Windows-1251", 22, "\xC0\xFF", "\xD0\x90\xD1\x8F"},
      {"Windows-1252 quotes", 23, "\x93\x80", "\xE2\x80\x9C\xE2\x82\xAC"},
      {"Windows-1252 undefined byte", 23, "\x81", std::nullopt},
      {"ASCII", 27, "A~\t", "A~\t"},
      {"ASCII with a high byte", 27, "A\x80", std::nullopt},
      {"UTF-8", 26, "\xCE\xA9\xF0\x9F\x98\x80", "\xCE\xA9\xF0\x9F\x98\x80"},
      {"UTF-8 cut short", 26, "a\xCE", std::nullopt},
      {"UTF-8 overlong", 26, "\xC0\xAF", std::nullopt},
      {"UTF-8 surrogate", 26, "\xED\xA0\x80", std::nullopt},
      {"UTF-8 above U+10FFFF", 26, "\xF4\x90\x80\x80", std::nullopt},
      {"UTF-8 stray continuation", 26, "\x80", std::nullopt},
      {"binary is no character set", 899, "A", std::nullopt},
      {"Shift JIS is not supported", 20, "A", std::nullopt},
      {"ISO 8859-12 does not exist", 14, "A", std::nullopt},
  };
  for (const BytesCase& test : cases) {
    EXPECT_EQ(BytesAsUtf8(Bytes(test.bytes), test.designator), test.utf8) << test.what;
  }
}

struct ContentCase {
  const char* what;
  std::string payload;
  std::vector<EciMark> ecis;
  std::optional<std::string> utf8;
};

TEST(ContentAsUtf8, StretchesBetweenMarks) {
  const ContentCase cases[] = {
      {"no mark: ISO 8859-1", "\xE9", {}, "\xC3\xA9"},
      {"one mark at the start", "\xE1", {{9, 0}}, "\xCE\xB1"},
      {"default before the first mark", "\xE9\xE1", {{9, 1}}, "\xC3\xA9\xCE\xB1"},
      {"Greek then UTF-8", "\xE1\xCE\xB1", {{9, 0}, {26, 1}}, "\xCE\xB1\xCE\xB1"},
      {"a UTF-8 sequence across a repeated mark", "\xCE\xB1", {{26, 0}, {26, 1}}, "\xCE\xB1"},
      {"a UTF-8 sequence cut by another set", "\xCE\xB1", {{26, 0}, {9, 1}}, std::nullopt},
      {"an unknown set", "A", {{811799, 0}}, std::nullopt},
      {"a mark past the payload", "A", {{3, 2}}, std::nullopt},
      {"an empty payload", "", {}, ""},
  };
  for (const ContentCase& test : cases) {
    DecodedSymbol symbol;
    symbol.payload = Bytes(test.payload);
    symbol.ecis = test.ecis;
    EXPECT_EQ(ContentAsUtf8(symbol), test.utf8) << test.what;
  }
}

}  // namespace
}  // namespace kelvaro
