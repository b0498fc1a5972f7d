// JSON strings and base64 as the --json output writes them: every byte sequence gives valid JSON.
#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvaro::cli {
namespace {

TEST(JsonString, EscapesWhatJsonForbidsAndReplacesWhatIsNotUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  for (const Case& c : {
           Case{"", "\"\""}, Case{"plain/name.gif", "\"plain/name.gif\""},
           Case{"q\"b\\", "\"q\\\"b\\\\\""}, Case{"\n\r\t", "\"\\n\\r\\t\""},
           Case{std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
           Case{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
           Case{"\xe9t\xe9", "\"\\ufffdt\\ufffd\""},                      // Latin-1 bytes
           Case{"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // overlong '/'
           Case{"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
           Case{"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // above U+10FFFF
           Case{"cut\xe2\x82", "\"cut\\ufffd\\ufffd\""},                  // truncated at the end
       }) {
    EXPECT_EQ(JsonString(c.text), c.json) << c.text;
  }
}

TEST(Base64, PadsTheLastGroup) {
  struct Case {
    std::string bytes;
    std::string encoded;
  };
  // "Ma" is 16 bits, padded with two zero bits to 19, 22, 4, which gives "TWE" and one "=". The
  // last case uses the standard alphabet's "/" and passes its length explicitly so that the
  // trailing zero byte is kept.
  for (const Case& c : {Case{"", ""}, Case{"M", "TQ=="}, Case{"Ma", "TWE="}, Case{"Man", "TWFu"},
                        Case{std::string("\xff\xfe\xfd\x00", 4), "//79AA=="}}) {
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Base64(bytes), c.encoded) << c.bytes;
  }
}

TEST(PictureJson, FieldsOfASymbolAndOfAFailure) {
  PictureRead read;
  read.file = "a.gif";
  read.loaded = true;
  ReadResult result;
  result.status = ReadStatus::kRead;
  // The last byte is not valid UTF-8 on its own, so payload and text differ: the raw bytes 68 69
  // 80 go out as base64 and hex, while the text carries U+0080 as c2 80.
  result.payload = {'h', 'i', 0x80};
  result.text = "hi\xc2\x80";
  result.blocks = {{ContentMode::kText, {'h', 'i'}}, {ContentMode::kByte, {0x80}}};
  result.ecis = {{26, 2}};
  MacroSegment macro;
  macro.segmentIndex = 1;
  macro.fileId = {17, 900 - 1};
  // Written as a string beside the numeric fileId, so its leading zero survives.
  macro.fileIdText = "017899";
  macro.segmentCount = 3;
  // The quote shows that names inside the macro object are escaped too.
  macro.fileName = "f\"n";
  macro.lastSegment = false;
  result.macro = macro;
  result.corners = {Point{1, 2}, Point{30, 2}, Point{30, 40}, Point{1, 40}};
  result.rows = 6;
  result.columns = 2;
  result.ecLevel = 1;
  result.errorsCorrected = 2;
  result.attempt = 3;
  result.threshold = 108;
  result.turn = 270;
  result.mirrored = true;
  read.results = {result};
  // Macro fields that the test leaves unset, such as the sender, appear as null instead of being
  // dropped, and the unset erasures count appears as 0. The object ends with one line feed.
  EXPECT_EQ(PictureJson(read),
            "{\"file\":\"a.gif\",\"status\":\"read\",\"symbols\":[{\"payloadBase64\":\"aGmA\","
            "\"payloadHex\":\"686980\",\"text\":\"hi\xc2\x80\",\"blocks\":[{\"mode\":\"text\","
            "\"hex\":\"6869\"},{\"mode\":\"byte\",\"hex\":\"80\"}],\"eci\":[{\"designator\":26,"
            "\"position\":2}],\"macro\":{\"segmentIndex\":1,\"fileId\":[17,899],"
            "\"fileIdText\":\"017899\","
            "\"segmentCount\":3,\"fileName\":\"f\\\"n\",\"timeStamp\":null,\"sender\":null,"
            "\"addressee\":null,\"fileSize\":null,\"checksum\":null,\"lastSegment\":false},"
            "\"corners\":[[1,2],[30,2],[30,40],[1,40]],\"rows\":6,\"columns\":2,\"level\":1,"
            "\"corrected\":{\"errors\":2,\"erasures\":0},\"attempt\":3,\"threshold\":108,"
            "\"turn\":270,\"mirrored\":true,\"compact\":false,\"document\":null}]}\n");

  // A picture that failed to load gains an "error" key but keeps "symbols" as an empty array, so a
  // consumer can loop over it in both cases.
  PictureRead failed;
  failed.file = "b.gif";
  failed.failure = "broken picture";
  EXPECT_EQ(PictureJson(failed),
            "{\"file\":\"b.gif\",\"status\":\"picture error\","
            "\"error\":\"broken picture\",\"symbols\":[]}\n");
}

}  // namespace
}  // namespace kelvaro::cli
