// Round trips through the terminal tool's data outputs: text in the character sets of its ECIs
// comes back as UTF-8 from --text and --json, and a file spread over Macro PDF417 symbols comes
// back whole from --join. zint encodes; the pictures are GIF files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/gif_writer.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::CliRun;
using testing::EciSegment;
using testing::Jq;
using testing::MacroRequest;

struct CharacterSetCase {
  const char* name;
  std::vector<EciSegment> segments;
  std::string text;         // UTF-8
  std::string designators;  // as jq's @csv of the designators
  std::string positions;    // likewise of their payload positions
};

void ExpectTextBack(const CharacterSetCase& c, const std::string& picture, const CliRun& text,
                    const CliRun& json) {
  EXPECT_EQ(text.status, 0) << c.name << text.err;
  EXPECT_EQ(text.out, c.text + "\n") << c.name;
  EXPECT_EQ(Jq(json.out, ".symbols[0].text"), c.text + "\n") << c.name;
  EXPECT_EQ(Jq(json.out, "[.symbols[0].eci[].designator] | @csv"), c.designators + "\n") << c.name;
  EXPECT_EQ(Jq(json.out, "[.symbols[0].eci[].position] | @csv"), c.positions + "\n") << c.name;
  EXPECT_EQ(Jq(json.out, ".file"), picture + "\n");
}

class DataOutputsRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::ProcessTempPath("round-trip");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WritePicture(const std::string& name, const std::vector<EciSegment>& segments,
                           const MacroRequest& macro = {}) {
    const std::string path = (dir_ / name).string();
    const Picture raster = testing::DrawSymbol(testing::EncodePdf417Segments(segments, macro, 4),
                                               testing::DrawRequest{2, 6, 12});
    EXPECT_TRUE(testing::WriteGif(raster, path)) << path;
    return path;
  }

  // Each case's symbol through --text and --json.
  void RoundTripEach(const std::vector<CharacterSetCase>& cases) {
    for (const CharacterSetCase& c : cases) {
      const std::string picture = WritePicture(std::string(c.name) + ".gif", c.segments);
      const std::string quoted = "'" + picture + "'";  // some case names hold blanks
      ExpectTextBack(c, picture, Cli("--text " + quoted), Cli("--json " + quoted));
    }
  }

  static CliRun Cli(const std::string& arguments) {
    return testing::RunCommand(std::string(KELVARO_CLI) + " " + arguments);
  }

  std::filesystem::path dir_;
};

TEST_F(DataOutputsRoundTrip, TextWithoutAnEciIsInTheDefaultSet) {
  RoundTripEach({
      CharacterSetCase{"ascii", {{"Plain ASCII text 123", 0}}, "Plain ASCII text 123", "", ""},
      CharacterSetCase{"latin-1",
                       {{"Gr\xc3\xbc\xc3\x9f"
                         "e, caf\xc3\xa9",
                         0}},
                       "Gr\xc3\xbc\xc3\x9f"
                       "e, caf\xc3\xa9",
                       "",
                       ""},
  });
}

TEST_F(DataOutputsRoundTrip, TextInTheCharacterSetsOfItsEcis) {
  RoundTripEach({
      CharacterSetCase{"utf-8",
                       {{"Gr\xc3\xbc\xc3\x9f"
                         "e aus \xe6\x9d\xb1\xe4\xba\xac",
                         26}},
                       "Gr\xc3\xbc\xc3\x9f"
                       "e aus \xe6\x9d\xb1\xe4\xba\xac",
                       "26",
                       "0"},
      CharacterSetCase{"iso-8859-7",
                       {{"\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1", 9}},
                       "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1",
                       "9",
                       "0"},
      CharacterSetCase{"two segments, two sets",
                       {{"\xc3\x84rger", 3}, {"\xce\xa9mega", 9}},
                       "\xc3\x84rger\xce\xa9mega",
                       "3,9",
                       "0,5"},
  });
}

TEST_F(DataOutputsRoundTrip, MacroSegmentsJoinIntoTheFile) {
  const std::vector<std::string> parts = {"Kelvaro puts the segments ", "of one file back ",
                                          "together, in their order."};
  std::vector<std::string> pictures;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    pictures.push_back(WritePicture("segment" + std::to_string(i) + ".gif", {{parts[i], 0}},
                                    MacroRequest{static_cast<std::int32_t>(i + 1), 3, "123456"}));
  }
  const std::string whole = parts[0] + parts[1] + parts[2];

  // Given in any order, the segments make the file.
  const CliRun joined = Cli("--join " + pictures[2] + " " + pictures[0] + " " + pictures[1]);
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, whole);

  // Each segment alone: its own part as payload, never the control block as text.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(Cli("--payload " + pictures[i]).out, parts[i]) << i;
    const CliRun json = Cli("--json " + pictures[i]);
    EXPECT_EQ(
        Jq(json.out, ".symbols[0].macro | [.segmentIndex, (.fileId | @csv), .fileIdText] | @csv"),
        std::to_string(i) + ",\"123,456\",\"123456\"\n")
        << i;
    EXPECT_EQ(Jq(json.out, ".symbols[0].text"), parts[i] + "\n") << i;
  }
  EXPECT_EQ(Jq(Cli("--json " + pictures[2]).out, ".symbols[0].macro.lastSegment"), "true\n");

  // A segment missing: refused with the reason, nothing printed; segments counted from 1.
  const CliRun missing = Cli("--join " + pictures[0] + " " + pictures[2]);
  EXPECT_EQ(missing.status, 3);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_EQ(missing.err, "kelvaro-cli: join: file id 123456: segment 2 of 3 is missing\n");
}

}  // namespace
}  // namespace kelvaro
