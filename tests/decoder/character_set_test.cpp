// The payload as UTF-8: single-byte sets through their tables, UTF-8 validated, the multi-byte
// sets with the meaning chosen where sources differ, and the stretches between ECI marks each in
// its own set.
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
      {"ISO 646 invariant", 170, "AZaz09 !\"%&'()*+,-./:;<=>?_\n",
       "AZaz09 !\"%&'()*+,-./:;<=>?_\n"},
      {"ISO 646 invariant refuses #", 170, "a#", std::nullopt},
      {"ISO 646 invariant refuses ~", 170, "~", std::nullopt},
      {"ISO 646 invariant refuses a high byte", 170, "\xE9", std::nullopt},
      {"Shift JIS kanji", 20, "A\x8A\xBF\x8E\x9A", "A\xE6\xBC\xA2\xE5\xAD\x97"},
      {"Shift JIS half-width katakana", 20, "\xB1", "\xEF\xBD\xB1"},
      {"Shift JIS cut after a lead byte", 20, "\x82\xA0\x82", std::nullopt},
      {"Shift JIS bad trail byte", 20, "\x82\x20", std::nullopt},
      {"Shift JIS 0x80", 20, "\x80", std::nullopt},
      {"Big5", 28, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"Big5 cut", 28, "\xA4", std::nullopt},
      {"GB2312", 29, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GB2312 outside its rows", 29, "\x81\x40", std::nullopt},
      {"EUC-KR", 30, "\xC7\xD1\xB1\xB9", "\xED\x95\x9C\xEA\xB5\xAD"},
      {"EUC-KR a lone byte", 30, "\xC7", std::nullopt},
      {"GBK beyond GB2312", 31, "\x81\x40", "\xE4\xB8\x82"},
      {"GB18030 four bytes", 32, "\x81\x30\x81\x30\x94\x39\xFC\x36", "\xC2\x80\xF0\x9F\x98\x80"},
      {"GB18030 last point", 32, "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF"},
      {"GB18030 past the last point", 32, "\xE3\x32\x9A\x36", std::nullopt},
      {"GB18030 0x80", 32, "\x80", std::nullopt},
      {"UTF-16BE", 25,
       std::string("\x00"
                   "A\x03\xA9\xD8\x3D\xDE\x00",
                   8),
       "A\xCE\xA9\xF0\x9F\x98\x80"},
      {"UTF-16BE odd length", 25,
       std::string("\x00"
                   "A\x00",
                   3),
       std::nullopt},
      {"UTF-16BE unpaired high surrogate", 25, "\xD8\x3D", std::nullopt},
      {"UTF-16BE unpaired low surrogate", 25,
       std::string("\xDE\x00\x00"
                   "A",
                   4),
       std::nullopt},
      {"UTF-16LE", 33, std::string("A\x00\xA9\x03", 4), "A\xCE\xA9"},
      {"UTF-16LE surrogate pair", 33, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"UTF-32BE", 34,
       std::string("\x00\x01\xF6\x00\x00\x00\x00"
                   "A",
                   8),
       "\xF0\x9F\x98\x80"
       "A"},
      {"UTF-32BE above U+10FFFF", 34, std::string("\x00\x11\x00\x00", 4), std::nullopt},
      {"UTF-32BE surrogate", 34, std::string("\x00\x00\xD8\x00", 4), std::nullopt},
      {"UTF-32LE", 35, std::string("\xA9\x03\x00\x00", 4), "\xCE\xA9"},
      {"UTF-32LE cut", 35, std::string("A\x00\x00", 3), std::nullopt},
      {"ISO 8859-12 does not exist", 14, "A", std::nullopt},
  };
  for (const BytesCase& test : cases) {
    EXPECT_EQ(BytesAsUtf8(Bytes(test.bytes), test.designator), test.utf8) << test.what;
  }
}

// The points where one source maps a set otherwise than another; each row is the meaning chosen.
TEST(BytesAsUtf8, PointsWhereSourcesDiffer) {
  const BytesCase cases[] = {
      {"Shift JIS 0x5C is the yen sign, not backslash", 20, "\x5C", "\xC2\xA5"},
      {"Shift JIS 0x7E is the overline, not tilde", 20, "\x7E", "\xE2\x80\xBE"},
      {"Shift JIS 0x815F fullwidth reverse solidus", 20, "\x81\x5F", "\xEF\xBC\xBC"},
      {"Shift JIS 0x8160 wave dash, not fullwidth tilde", 20, "\x81\x60", "\xE3\x80\x9C"},
      {"Shift JIS 0x8161 double vertical line", 20, "\x81\x61", "\xE2\x80\x96"},
      {"Shift JIS 0x817C minus sign", 20, "\x81\x7C", "\xE2\x88\x92"},
      {"Shift JIS 0x8191 cent sign", 20, "\x81\x91", "\xC2\xA2"},
      {"Shift JIS 0x81CA not sign", 20, "\x81\xCA", "\xC2\xAC"},
      {"Shift JIS NEC extension of code page 932", 20, "\x87\x40", std::nullopt},
      {"Shift JIS user area", 20, "\xF0\x40", std::nullopt},
      {"Big5 0xA145 hyphenation point", 28, "\xA1\x45", "\xE2\x80\xA7"},
      {"Big5 0xA1C2 macron", 28, "\xA1\xC2", "\xC2\xAF"},
      {"Big5 0xA1C3 fullwidth macron", 28, "\xA1\xC3", "\xEF\xBF\xA3"},
      {"Big5 0xA1E3 fullwidth tilde", 28, "\xA1\xE3", "\xEF\xBD\x9E"},
      {"Big5 0xA240 fullwidth reverse solidus", 28, "\xA2\x40", "\xEF\xBC\xBC"},
      {"Big5 0xA241 division slash", 28, "\xA2\x41", "\xE2\x88\x95"},
      {"Big5 0xA244 fullwidth yen sign", 28, "\xA2\x44", "\xEF\xBF\xA5"},
      {"Big5 0xA2CC duplicate of U+5341", 28, "\xA2\xCC", "\xE5\x8D\x81"},
      {"Big5 euro sign", 28, "\xA3\xE1", "\xE2\x82\xAC"},
      {"Big5 ETEN character", 28, "\xF9\xD6", "\xE7\xA2\x81"},
      {"Big5 ETEN row given private use", 28, "\xC6\xA1", std::nullopt},
      {"Big5 HKSCS", 28, "\x88\x40", std::nullopt},
      {"Big5 0x80", 28, "\x80", std::nullopt},
      {"GB2312 0xA1A4 katakana middle dot", 29, "\xA1\xA4", "\xE3\x83\xBB"},
      {"GB2312 0xA1AA horizontal bar", 29, "\xA1\xAA", "\xE2\x80\x95"},
      {"GBK 0xA1A4 middle dot", 31, "\xA1\xA4", "\xC2\xB7"},
      {"GBK 0xA1AA em dash", 31, "\xA1\xAA", "\xE2\x80\x94"},
      {"GBK 0x80 euro sign", 31, "\x80", "\xE2\x82\xAC"},
      {"GB18030 0xA6D9 vertical comma", 32, "\xA6\xD9", "\xEF\xB8\x90"},
      {"GB18030 0xA8BC m with acute", 32, "\xA8\xBC", "\xE1\xB8\xBF"},
      {"GB18030 user area", 32, "\xAA\xA1", "\xEE\x80\x80"},
      {"EUC-KR 0x80 is no control", 30, "\x80", std::nullopt},
      {"UTF-16BE byte-order mark kept", 25,
       std::string("\xFE\xFF\x00"
                   "A",
                   4),
       "\xEF\xBB\xBF"
       "A"},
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
      {"Shift JIS then Big5", "\x82\xA0\xA4\xA4", {{20, 0}, {28, 2}}, "\xE3\x81\x82\xE4\xB8\xAD"},
      {"a Shift JIS character cut by a mark", "\x82\xA0", {{20, 0}, {3, 1}}, std::nullopt},
      {"UTF-16LE across a repeated mark", std::string("A\x00", 2), {{33, 0}, {33, 1}}, "A"},
      {"binary anywhere leaves no text", "AB", {{3, 0}, {899, 1}}, std::nullopt},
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
