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

// Three Macro PDF417 segments of one file on one sheet, the last segment first.
TEST(CliJoin, SegmentsOfOnePictureAreJoinedAndListedByAll) {
  const std::string parts[] = {"First part, ", "second part, ", "third and last part."};
  std::vector<kelvaro::testing::SheetSymbol> symbols;
  for (const std::int32_t index : {3, 1, 2}) {
    kelvaro::testing::SheetSymbol s;
    s.request.data = kelvaro::testing::Bytes(parts[index - 1]);
    s.request.columns = 3;
    s.request.securityLevel = 3;
    s.request.macroIndex = index;
    s.request.macroCount = 3;
    s.request.macroId = "42";
    symbols.push_back(s);
  }
  kelvaro::testing::SheetLayout layout;
  layout.across = 3;
  const std::string path = ProcessTempPath("macro-sheet.gif").string();
  ASSERT_TRUE(kelvaro::testing::WriteGif(kelvaro::testing::DrawSheet(symbols, layout), path));

  const CliRun joined = RunCli("--join " + path);
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, parts[0] + parts[1] + parts[2]);
  // --all gives each segment in reading order: left to right as drawn.
  const CliRun all = RunCli("--all --payload " + path);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, parts[2] + parts[0] + parts[1]);
  std::filesystem::remove(path);
}

TEST(CliCompact, ACompactSymbolIsReadFromItsStartSide) {
  kelvaro::testing::SymbolRequest request;
  request.data = kelvaro::testing::Bytes("Compact PDF417 from the command line");
  request.columns = 4;
  request.securityLevel = 3;
  request.compact = true;
  const std::string path = ProcessTempPath("compact.gif").string();
  ASSERT_TRUE(kelvaro::testing::WriteGif(
      kelvaro::testing::DrawSymbol(kelvaro::testing::EncodePdf417(request), {2, 6, 20}), path));
  const CliRun run = RunCli("--payload " + path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Compact PDF417 from the command line");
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
