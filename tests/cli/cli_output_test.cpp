// The terminal tool's data outputs: --json, --text, --join and --all, and batches read on several
// threads, as a user meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/fake_rows.h"
#include "tests/support/gif_writer.h"
#include "tests/support/symbol_sheet.h"
#include "tests/support/zint_symbol.h"

namespace {

using kelvaro::testing::CliRun;
using kelvaro::testing::Jq;
using kelvaro::testing::ProcessTempPath;

CliRun RunCli(const std::string& arguments) {
  return kelvaro::testing::RunCommand(std::string(KELVARO_CLI) + " " + arguments);
}

std::string Fixture(const std::string& name) {
  return std::string(KELVARO_FIXTURES_DIR) + "/" + name;
}

const std::string kBoardingPass = std::string(KELVARO_SAMPLES_DIR) + "/boarding-pass.gif";
const std::string kBoardingPassContent =
    "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";

std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

TEST(CliJson, OneObjectAPictureWithEverySymbolAsData) {
  const CliRun run = RunCli("--json " + kBoardingPass + " " + Fixture("grey-40x30.jpg") + " " +
                            Fixture("missing.gif"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Jq(run.out, ".status"), "read\nnot found\npicture error\n");
  EXPECT_EQ(Jq(run.out, ".file"), kBoardingPass + "\n" + Fixture("grey-40x30.jpg") + "\n" +
                                      Fixture("missing.gif") + "\n");
  EXPECT_EQ(Jq(run.out, "select(.status == \"picture error\") | .error"), "no such file\n");
  EXPECT_EQ(Jq(run.out, "[.symbols | length] | @csv"), "1\n0\n0\n");
  const std::string symbol = "select(.status == \"read\") | .symbols[0]";
  EXPECT_EQ(Jq(run.out, symbol + " | .payloadHex"), Hex(kBoardingPassContent) + "\n");
  EXPECT_EQ(Jq(run.out, symbol + " | .payloadBase64 | @base64d"), kBoardingPassContent + "\n");
  EXPECT_EQ(Jq(run.out, symbol + " | .text"), kBoardingPassContent + "\n");
  EXPECT_EQ(Jq(run.out, symbol + " | [.blocks[].mode] | @csv"), "\"text\"\n");
  EXPECT_EQ(Jq(run.out, symbol + " | [.macro, (.eci | length), (.corners | length)] | @csv"),
            ",0,4\n");
  EXPECT_EQ(Jq(run.out, symbol + " | [.attempt >= 0, .rows >= 3, .columns >= 1, .level >= 0, "
                                 ".corrected.errors >= 0] | all"),
            "true\n");
  EXPECT_EQ(Jq(run.out, symbol + " | [.turn, .mirrored, .compact] | @csv"), "0,false,false\n");
  // Corners run clockwise from the top left: the right ones right of the left ones, the bottom
  // ones below the top ones.
  EXPECT_EQ(Jq(run.out, symbol + " | .corners | [.[1][0] > .[0][0], .[2][0] > .[3][0], "
                                 ".[3][1] > .[0][1], .[2][1] > .[1][1]] | all"),
            "true\n");
}

TEST(CliJson, OddFileNamesStayValidJson) {
  const std::filesystem::path dir = ProcessTempPath("names");
  std::filesystem::create_directories(dir);
  // Names that are not UTF-8 open like any other; their JSON must still be valid.
  struct Case {
    std::string name;
    std::string shown;  // as jq gives it back
  };
  for (const Case& c : {
           Case{"quote\"and\\back.gif", "quote\"and\\back.gif"},
           Case{"tab\tnew\nline.gif", "tab\tnew\nline.gif"},
           Case{"bell\x07.gif", "bell\x07.gif"},
           Case{"latin1-\xe9t\xe9.gif", "latin1-\xef\xbf\xbdt\xef\xbf\xbd.gif"},
           Case{"utf8-\xc3\xa9t\xc3\xa9-\xe2\x82\xac.gif",
                "utf8-\xc3\xa9t\xc3\xa9-\xe2\x82\xac.gif"},
           Case{"overlong-\xc0\xaf.gif", "overlong-\xef\xbf\xbd\xef\xbf\xbd.gif"},
       }) {
    const std::filesystem::path file = dir / c.name;
    std::filesystem::copy_file(kBoardingPass, file,
                               std::filesystem::copy_options::overwrite_existing);
    const CliRun run = RunCli("--json '" + file.string() + "'");
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_EQ(Jq(run.out, ".file"), (dir / c.shown).string() + "\n") << c.name;
  }
  std::filesystem::remove_all(dir);
}

TEST(CliText, TextInItsCharacterSetWithOneLineFeed) {
  const CliRun run = RunCli("--text " + kBoardingPass);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBoardingPassContent + "\n");
}

TEST(CliJoin, SymbolsWithoutMacroSegmentsCannotBeJoined) {
  const CliRun run = RunCli("--join " + kBoardingPass);
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "kelvaro-cli: " + kBoardingPass +
                         ": the symbol is not a Macro PDF417 segment\n"
                         "kelvaro-cli: join: no Macro PDF417 segment found\n");
}

TEST(CliAll, OnePictureOneSymbolAsWithoutIt) {
  EXPECT_EQ(RunCli("--all " + kBoardingPass).out, RunCli(kBoardingPass).out);
}

// Segments of one Macro PDF417 file of `count` side by side on one sheet, as a GIF at `path`:
// `parts[index - 1]` for each 1-based index in the order given.
bool WriteMacroSheet(const std::vector<std::string>& parts, std::vector<std::int32_t> indices,
                     std::int32_t count, const std::string& id, const std::string& path) {
  std::vector<kelvaro::testing::SheetSymbol> symbols;
  for (const std::int32_t index : indices) {
    kelvaro::testing::SheetSymbol s;
    s.request.data = kelvaro::testing::Bytes(parts[static_cast<std::size_t>(index - 1)]);
    s.request.columns = 3;
    s.request.securityLevel = 3;
    s.request.macroIndex = index;
    s.request.macroCount = count;
    s.request.macroId = id;
    symbols.push_back(s);
  }
  kelvaro::testing::SheetLayout layout;
  layout.across = static_cast<std::int32_t>(indices.size());
  return kelvaro::testing::WriteGif(kelvaro::testing::DrawSheet(symbols, layout), path);
}

// Three Macro PDF417 segments of one file on one sheet, the last segment first.
TEST(CliJoin, SegmentsOfOnePictureAreJoinedAndListedByAll) {
  const std::vector<std::string> parts = {"First part, ", "second part, ", "third and last part."};
  const std::string path = ProcessTempPath("macro-sheet.gif").string();
  ASSERT_TRUE(WriteMacroSheet(parts, {3, 1, 2}, 3, "42", path));

  const CliRun joined = RunCli("--join " + path);
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, parts[0] + parts[1] + parts[2]);
  // --all gives each segment in reading order: left to right as drawn.
  const CliRun all = RunCli("--all --payload " + path);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, parts[2] + parts[0] + parts[1]);
  std::filesystem::remove(path);
}

// Segments are named as a person counts them; the JSON keeps the symbol's own index.
TEST(CliJoin, AMissingSegmentIsNamedCountingFromOne) {
  const std::string path = ProcessTempPath("macro-gap.gif").string();
  ASSERT_TRUE(WriteMacroSheet({"part 1", "part 2", "part 3"}, {1, 3}, 3, "471001", path));

  const CliRun joined = RunCli("--join " + path);
  EXPECT_EQ(joined.status, 3);
  EXPECT_TRUE(joined.out.empty());
  EXPECT_EQ(joined.err, "kelvaro-cli: join: file id 471001: segment 2 of 3 is missing\n");
  const CliRun json = RunCli("--all --json " + path);
  EXPECT_EQ(
      Jq(json.out, ".symbols[].macro | [.segmentIndex, .fileIdText, (.fileId | @csv)] | @csv"),
      "0,\"471001\",\"471,1\"\n2,\"471001\",\"471,1\"\n");
  std::filesystem::remove(path);
}

// Segments of one file spread over pictures, one a picture, given out of order: one JSON object
// for the file, its sources in segment order, and for a file with a hole no payload at all.
TEST(CliJoin, WithJsonEachFileIsOneObjectWithItsSourcesAndProblems) {
  const std::vector<std::string> parts = {"First part, ", "second part, ", "third and last."};
  std::vector<std::string> paths;
  for (std::int32_t index = 1; index <= 3; ++index) {
    paths.push_back(ProcessTempPath("segment-" + std::to_string(index) + ".gif").string());
    ASSERT_TRUE(WriteMacroSheet(parts, {index}, 3, "471001", paths.back()));
  }
  const std::string joined = parts[0] + parts[1] + parts[2];

  const CliRun complete = RunCli("--join --json " + paths[2] + " " + paths[0] + " " + paths[1]);
  EXPECT_EQ(complete.status, 0) << complete.err;
  EXPECT_TRUE(complete.err.empty());
  EXPECT_EQ(std::count(complete.out.begin(), complete.out.end(), '\n'), 1) << complete.out;
  EXPECT_EQ(Jq(complete.out,
               "[.fileIdText, (.fileId | @csv), .complete, .text, .payloadHex, "
               "(.payloadBase64 | @base64d), (.problems | length)] | @tsv"),
            "471001\t471,1\ttrue\t" + joined + "\t" + Hex(joined) + "\t" + joined + "\t0\n");
  EXPECT_EQ(Jq(complete.out, ".segments[] | [.file, .segmentIndex] | @tsv"),
            paths[0] + "\t0\n" + paths[1] + "\t1\n" + paths[2] + "\t2\n");
  // The same order of arguments with --join alone gives the same bytes.
  EXPECT_EQ(RunCli("--join " + paths[2] + " " + paths[0] + " " + paths[1]).out, joined);

  const CliRun gap = RunCli("--join --json " + paths[2] + " " + paths[0]);
  const std::string problem = "file id 471001: segment 2 of 3 is missing";
  EXPECT_EQ(gap.status, 3);
  EXPECT_EQ(gap.err, "kelvaro-cli: join: " + problem + "\n");
  EXPECT_EQ(Jq(gap.out,
               "[.complete, .payloadBase64, .payloadHex, .text, (.problems | @csv)] | "
               "@json"),
            "[false,null,null,null,\"\\\"" + problem + "\\\"\"]\n");
  EXPECT_EQ(Jq(gap.out, "[.segments[].segmentIndex] | @csv"), "0,2\n");

  // Only --join and --json go together of the output options.
  EXPECT_EQ(RunCli("--join --json --payload " + paths[0]).status, 64);
  for (const std::string& path : paths) std::filesystem::remove(path);
}

// The joined text is read in the sets the segments mark; a segment without a mark after one in
// another set than the default might go on in that set or not, so the file has no text.
TEST(CliJoin, WithJsonTheTextIsInTheSegmentsCharacterSets) {
  struct Case {
    const char* name;
    kelvaro::testing::EciSegment first;
    kelvaro::testing::EciSegment second;
    std::string text;  // as jq gives it back
  };
  for (const Case& c : {
           Case{"both UTF-8",
                {"caf\xC3\xA9 ", 26},
                {"na\xC3\xAFve", 26},
                "caf\xC3\xA9 na\xC3\xAFve"},
           Case{"both in the default set",
                {"\xC3\xA9t\xC3\xA9 ", 0},
                {"caf\xC3\xA9", 0},
                "\xC3\xA9t\xC3\xA9 caf\xC3\xA9"},
           Case{"UTF-8, then no mark", {"caf\xC3\xA9 ", 26}, {"plain", 0}, "null"},
           Case{"no mark, then UTF-8", {"plain ", 0}, {"caf\xC3\xA9", 26}, "plain caf\xC3\xA9"},
       }) {
    std::string paths;
    for (const auto& [index, segment] : {std::pair{1, c.first}, std::pair{2, c.second}}) {
      const std::string path =
          ProcessTempPath("eci-segment-" + std::to_string(index) + ".gif").string();
      const kelvaro::testing::ModuleRows symbol =
          kelvaro::testing::EncodePdf417Segments({segment}, {index, 2, "7"}, 4);
      ASSERT_TRUE(
          kelvaro::testing::WriteGif(kelvaro::testing::DrawSymbol(symbol, {2, 6, 20}), path));
      paths += " " + path;
    }
    const CliRun run = RunCli("--join --json" + paths);
    EXPECT_EQ(run.status, 0) << c.name << run.err;
    EXPECT_EQ(Jq(run.out, "[.complete, .text // \"null\"] | @tsv"), "true\t" + c.text + "\n")
        << c.name;
    EXPECT_EQ(Jq(run.out, ".payloadBase64 | length > 0"), "true\n") << c.name;
  }
}

TEST(CliCompact, ACompactSymbolIsReadFromItsStartSide) {
  kelvaro::testing::SymbolRequest request;
  request.data = kelvaro::testing::Bytes("Compact PDF417 from the command line");
  request.columns = 4;
  request.securityLevel = 3;
  request.compact = true;
  const std::string path = ProcessTempPath("compact.gif").string();
  const kelvaro::testing::ModuleRows symbol = kelvaro::testing::EncodePdf417(request);
  ASSERT_TRUE(kelvaro::testing::WriteGif(kelvaro::testing::DrawSymbol(symbol, {2, 6, 20}), path));
  const CliRun run = RunCli("--payload " + path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Compact PDF417 from the command line");
  // Its right corners on its last column's bar, inside the picture, not a stop pattern further.
  const CliRun json = RunCli("--json " + path);
  const std::string right = std::to_string(20 + 2 * symbol.width - 1);
  EXPECT_EQ(Jq(json.out, ".symbols[0] | [.compact, .turn, .mirrored] | @csv"), "true,0,false\n");
  EXPECT_EQ(Jq(json.out, ".symbols[0].corners | [.[1][0], .[2][0]] | map(. - " + right +
                             " | fabs <= 2) | all"),
            "true\n")
      << json.out;
  // The twenty attempts alone need both sides.
  EXPECT_EQ(RunCli("--exact --payload " + path).status, 1);
  std::filesystem::remove(path);
}

TEST(CliOptions, WrongCombinationsAndJobCountsAreUsageErrors) {
  for (const char* arguments : {"--json --payload", "--text --join", "--jobs 0", "--jobs -2",
                                "--jobs abc", "--jobs=", "--jobs 99999", "--jobs", "--timeout 0",
                                "--timeout -1", "--timeout abc", "--timeout 1.2.3", "--timeout .",
                                "--timeout=", "--timeout 86401", "--timeout 1e3", "--timeout"}) {
    const CliRun run = RunCli(std::string(arguments) + " " + kBoardingPass);
    EXPECT_EQ(run.status, 64) << arguments;
    EXPECT_TRUE(run.out.empty()) << arguments;
    EXPECT_NE(run.err.find("Usage: kelvaro-cli"), std::string::npos) << arguments;
  }
}

TEST(CliJobs, EveryJobCountGivesTheSameBytesInArgumentOrder) {
  const std::string pictures = kBoardingPass + " " + Fixture("grey-40x30.jpg") + " " +
                               Fixture("window-symbol.gif") + " " + Fixture("missing.gif") + " " +
                               Fixture("truncated.gif") + " " + kBoardingPass;
  for (const char* mode : {"", "--payload", "--json", "--verbose"}) {
    const CliRun one = RunCli(std::string(mode) + " --jobs 1 " + pictures);
    EXPECT_EQ(one.status, 2) << mode;
    for (const char* jobs : {"--jobs 2", "--jobs=3", "--jobs 16"}) {
      const CliRun many = RunCli(std::string(mode) + " " + jobs + " " + pictures);
      EXPECT_EQ(many.status, one.status) << mode << jobs;
      EXPECT_EQ(many.out, one.out) << mode << jobs;
      EXPECT_EQ(many.err, one.err) << mode << jobs;
    }
  }
}

// The tiled fake rows, which every route reads as none, taking seconds: `tiles` blocks across
// and down, written as a GIF for this test process.
std::string FakeRowsGif(std::int32_t tiles) {
  kelvaro::testing::FakeRowsLayout layout;
  layout.width = 344 * tiles;
  layout.height = 194 * tiles;
  const std::string path = ProcessTempPath("fake-rows-" + std::to_string(tiles) + ".gif").string();
  EXPECT_TRUE(kelvaro::testing::WriteGif(kelvaro::testing::FakeRowsPicture(layout), path));
  return path;
}

TEST(CliTimeout, APictureOverItsTimeIsTimedOutWithStatus4AndALoadFailureGoesBefore) {
  const std::string fake = FakeRowsGif(4);
  const std::string fakeJson = R"({"file":")" + fake + R"(","status":"timed out","symbols":[]})";
  struct Case {
    std::string arguments;
    int status;
    std::string out;
    std::string err;
  };
  for (const Case& c : {
           Case{"--timeout 0.3 " + fake, 4, "", "kelvaro-cli: " + fake + ": timed out\n"},
           Case{"--timeout=0.3 --json " + fake, 4, fakeJson + "\n", ""},
           Case{"--timeout 0.3 " + fake + " " + Fixture("grey-40x30.jpg"), 4, "", ""},
           Case{"--timeout 0.3 " + Fixture("grey-40x30.jpg") + " " + fake, 4, "", ""},
           Case{"--timeout 0.3 " + fake + " " + Fixture("missing.bmp"), 2, "", ""},
       }) {
    const CliRun run = RunCli("--jobs 1 " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err) << c.arguments;
    }
    EXPECT_NE(run.err.find(fake + ": timed out"), std::string::npos) << c.arguments;
  }
  std::filesystem::remove(fake);
}

// A time limit the reads stay well within: every byte as without it.
TEST(CliTimeout, ALimitNotReachedChangesNoOutput) {
  const std::string fake = FakeRowsGif(1);
  const std::string pictures = kBoardingPass + " " + Fixture("window-symbol.gif") + " " + fake;
  for (const char* mode : {"--verbose", "--verbose --json", "--exact --verbose"}) {
    const CliRun without = RunCli(std::string(mode) + " " + pictures);
    const CliRun with = RunCli(std::string(mode) + " --timeout 3600 --jobs 2 " + pictures);
    EXPECT_EQ(with.status, without.status) << mode;
    EXPECT_EQ(with.out, without.out) << mode;
    EXPECT_EQ(with.err, without.err) << mode;
  }
  std::filesystem::remove(fake);
}

// A worker that is first to use Qt and then ends must not leave the other workers without Qt's
// main thread (a crash about once in 150 runs before the main thread prepared the loading).
TEST(CliJobs, WorkersThatEndFirstLeaveTheOthersWorking) {
  const std::string pictures = Fixture("missing.bmp") + " " + Fixture("grey-40x30.jpg");
  for (int run = 0; run < 300; ++run) {
    const CliRun result = RunCli("--jobs 2 " + pictures);
    ASSERT_EQ(result.status, 2) << "run " << run << ": " << result.err;
  }
}

}  // namespace

namespace {

using kelvaro::Picture;

// The raster turned clockwise as seen `quarters` times, then mirrored left to right.
Picture Oriented(const Picture& raster, int quarters, bool mirrored) {
  Picture out = raster;
  for (int q = 0; q < quarters; ++q) {
    const Picture in = out;
    out = kelvaro::testing::SolidRaster(in.height, in.width, 255, 255, 255);
    // Bottom-up rows: pixel (x, y from the bottom) of `in` lands at (y, width - 1 - x).
    for (std::int32_t y = 0; y < in.height; ++y) {
      for (std::int32_t x = 0; x < in.width; ++x) {
        const auto from = in.pixels.begin() + y * in.stride + 3 * x;
        std::copy(from, from + 3, out.pixels.begin() + (in.width - 1 - x) * out.stride + 3 * y);
      }
    }
  }
  if (mirrored) {
    for (std::int32_t y = 0; y < out.height; ++y) {
      auto row = out.pixels.begin() + y * out.stride;
      for (std::int32_t x = 0; x < out.width / 2; ++x) {
        std::swap_ranges(row + 3 * x, row + 3 * x + 3, row + 3 * (out.width - 1 - x));
      }
    }
  }
  return out;
}

kelvaro::testing::SheetSymbol Label(const std::string& text, std::int32_t securityLevel = 3) {
  kelvaro::testing::SheetSymbol s;
  s.request.data = kelvaro::testing::Bytes(text);
  s.request.columns = 3;
  s.request.securityLevel = securityLevel;
  return s;
}

// Each symbol after the first is preceded by a line that counts it; each symbol's own lines are
// those of a picture that holds it alone.
TEST(CliAll, SeveralSymbolsOfAPictureAreSeparated) {
  const std::vector<std::string> texts = {"LABEL ONE 001", "LABEL TWO 002", "LABEL THREE 003"};
  std::vector<kelvaro::testing::SheetSymbol> symbols;
  std::string expected;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    symbols.push_back(Label(texts[i]));
    const std::string alone = ProcessTempPath("alone.gif").string();
    ASSERT_TRUE(
        kelvaro::testing::WriteGif(kelvaro::testing::DrawSheet({symbols.back()}, {}), alone));
    if (i > 0) expected += "--- symbol " + std::to_string(i + 1) + " of 3 ---\n";
    expected += RunCli(alone).out;
    std::filesystem::remove(alone);
  }
  kelvaro::testing::SheetLayout layout;
  layout.across = 3;
  const std::string path = ProcessTempPath("three-labels.gif").string();
  ASSERT_TRUE(kelvaro::testing::WriteGif(kelvaro::testing::DrawSheet(symbols, layout), path));
  const CliRun all = RunCli("--all " + path);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, expected);
  // One symbol asked for: one result, no separator.
  EXPECT_EQ(RunCli(path).out.find("--- symbol"), std::string::npos);
  EXPECT_EQ(Jq(RunCli("--all --json " + path).out, ".unreadRegions"), "0\n");
  std::filesystem::remove(path);
}

// Two identical labels side by side are two symbols; a label whose middle is lost but whose
// sides are whole is counted as a region that could not be read.
TEST(CliAll, IdenticalLabelsComeBackEachAndAnUnreadOneIsCounted) {
  const kelvaro::testing::SheetSymbol same = Label("SAME LABEL 77");
  const kelvaro::testing::SheetSymbol lost = Label("A LABEL WITHOUT ITS MIDDLE", 1);
  kelvaro::testing::SheetLayout layout;
  layout.across = 3;
  Picture sheet = kelvaro::testing::DrawSheet({same, same, lost}, layout);
  // The third symbol's data columns blanked on every row: its sides, start and stop, stay.
  const Picture lostAlone = kelvaro::testing::DrawSheet({lost}, {1, 0, 0, 0});
  const std::int32_t lostLeft = sheet.width - layout.margin - lostAlone.width;
  for (std::int32_t y = 0; y < sheet.height; ++y) {
    auto row = sheet.pixels.begin() + y * sheet.stride;
    std::fill(row + 3 * (lostLeft + lostAlone.width * 2 / 5),
              row + 3 * (lostLeft + lostAlone.width * 3 / 5), 255);
  }
  const std::string path = ProcessTempPath("same-labels.gif").string();
  ASSERT_TRUE(kelvaro::testing::WriteGif(sheet, path));
  const CliRun json = RunCli("--all --json " + path);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(Jq(json.out, "[.symbols[].text] | @csv"), "\"SAME LABEL 77\",\"SAME LABEL 77\"\n");
  EXPECT_EQ(Jq(json.out, ".unreadRegions"), "1\n");
  // Without --all the key is not there: the output of one symbol stays as it was.
  EXPECT_EQ(Jq(RunCli("--json " + path).out, "has(\"unreadRegions\")"), "false\n");
  std::filesystem::remove(path);
}

// A sheet of three Macro segments joins at every quarter turn and mirror.
TEST(CliJoin, ASheetOfSegmentsJoinsInEveryOrientation) {
  const std::vector<std::string> parts = {"North part, ", "middle part, ", "south part."};
  std::vector<kelvaro::testing::SheetSymbol> symbols;
  for (std::int32_t i = 0; i < 3; ++i) {
    kelvaro::testing::SheetSymbol s = Label(parts[static_cast<std::size_t>(i)]);
    s.request.macroIndex = i + 1;
    s.request.macroCount = 3;
    s.request.macroId = "815";
    symbols.push_back(s);
  }
  for (const std::int32_t across : {3, 1}) {
    kelvaro::testing::SheetLayout layout;
    layout.across = across;
    layout.gap = 8;
    const Picture sheet = kelvaro::testing::DrawSheet(symbols, layout);
    for (int quarters = 0; quarters < 4; ++quarters) {
      for (const bool mirrored : {false, true}) {
        const std::string path = ProcessTempPath("macro-turned.gif").string();
        ASSERT_TRUE(kelvaro::testing::WriteGif(Oriented(sheet, quarters, mirrored), path));
        const CliRun joined = RunCli("--join " + path);
        EXPECT_EQ(joined.status, 0) << across << " across, " << 90 * quarters << " degrees"
                                    << (mirrored ? ", mirrored: " : ": ") << joined.err;
        EXPECT_EQ(joined.out, parts[0] + parts[1] + parts[2]) << across << " " << quarters;
        std::filesystem::remove(path);
      }
    }
  }
}

}  // namespace
