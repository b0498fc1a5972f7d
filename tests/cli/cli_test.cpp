// The command-line tool as a user meets it: exit statuses, messages and what reaches stdout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built command-line tool as a child process and checks its exit status, standard output
// and standard error against exact or partial texts. The tests go through RunCli, which hands a
// command to the shell, waits for it and returns a CliRun; pictures come from the fixtures and
// samples directories set at build time. Statuses seen here are 0 for success, 1 when a picture
// holds no readable symbol, 2 when one cannot be loaded and 64 for a usage error. ExtendedLines
// parses the verbose lines of the extended search for the tests that need them.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary mode so that "\r\n" in the tool's output reaches the comparisons unchanged. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The arguments reach the shell unquoted, so one string can carry several options and pictures.
// Paths passed in must therefore hold no spaces or shell metacharacters.
CliRun RunCli(const std::string& arguments) {
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes running side by side out of each other's files. Calls
  // within one process reuse the same two names, so they must run one after another.
  const auto out = dir / ("kelvaro-cli-out-" + std::to_string(::getpid()));
  const auto err = dir / ("kelvaro-cli-err-" + std::to_string(::getpid()));
  const std::string command = std::string(KELVARO_CLI) + " " + arguments + " >" + out.string() +
                              " 2>" + err.string() + " </dev/null";
  const int raw = std::system(command.c_str());
  // The status is -1 unless the shell exited normally, and no test expects -1. Both files must be
  // read here, before they are removed below.
  CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

std::string Fixture(const std::string& name) {
  return std::string(KELVARO_FIXTURES_DIR) + "/" + name;
}

TEST(Cli, UsageErrorsExitWith64) {
  // The path macro must expand to a string literal, because it is joined to its neighbours at
  // compile time. The empty entry runs the tool with no picture at all.
  for (const char* arguments : {"", "--bogus " KELVARO_FIXTURES_DIR "/grey-40x30.jpg", "-x"}) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 64) << arguments;
    EXPECT_TRUE(run.out.empty()) << arguments;
    EXPECT_NE(run.err.find("Usage: kelvaro-cli"), std::string::npos) << arguments;
  }
}

// --effort scales the extended search's budget: none at 0, where a picture only the search reads
// ends as not found with a line that says why; a value it cannot take is a usage error.
TEST(Cli, EffortScalesTheExtendedSearchAndRefusesWhatItCannotTake) {
  const std::string turned = Fixture("boarding-pass-turned.gif");
  // The bare --effort is followed by the picture's path, which is no number. 1001 and -1 lie just
  // outside the range, and 1e3 is refused although it would equal the permitted 1000.
  for (const char* wrong : {"--effort", "--effort abc", "--effort -1", "--effort 1001",
                            "--effort 1e3", "--effort=", "--effort ."}) {
    const CliRun run = RunCli(std::string(wrong) + " " + turned);
    EXPECT_EQ(run.status, 64) << wrong;
    EXPECT_NE(run.err.find("--effort needs a number from 0 to 1000"), std::string::npos) << wrong;
  }
  const CliRun none = RunCli("--effort 0 --verbose --payload " + turned);
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("extended budget spent after "), std::string::npos) << none.err;
  EXPECT_EQ(none.err.find("turned 90"), std::string::npos) << none.err;
  // Covers both spellings, with a space and with an equals sign, as well as a fraction and the
  // upper limit itself, which is accepted.
  for (const char* effort : {"--effort 1", "--effort=2.5", "--effort 1000"}) {
    const CliRun read = RunCli(std::string(effort) + " --verbose --payload " + turned);
    EXPECT_EQ(read.status, 0) << effort;
    EXPECT_FALSE(read.out.empty()) << effort;
    EXPECT_EQ(read.err.find("budget spent"), std::string::npos) << effort;
  }
}

TEST(Cli, HelpAndVersionGoToStandardOutput) {
  const CliRun help = RunCli("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: kelvaro-cli [OPTIONS] PICTURE..."), std::string::npos);
  const CliRun version = RunCli("--version");
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, so a change of version number has to be made here as well.
  EXPECT_EQ(version.out, "kelvaro-cli 1.0.0\n");
}

TEST(Cli, PicturesThatCannotBeLoadedExitWith2AndSayWhy) {
  struct Case {
    std::string picture;
    std::string message;
  };
  for (const Case& c : {
           // The last case passes an empty name, so Fixture returns the fixtures directory with a
           // trailing slash and the tool meets a folder. The PNG expects its own "picture too
           // large" message, while the bitmap and GIF with huge sizes in their names count as
           // broken.
           Case{Fixture("missing.gif"), "no such file"},
           Case{Fixture("empty.jpg"), "empty file"},
           Case{Fixture("random-bytes.jpg"), "not a JPEG, bitmap, GIF or PNG picture"},
           Case{Fixture("truncated.jpg"), "broken picture"},
           Case{Fixture("corrupted.jpg"), "broken picture"},
           Case{Fixture("truncated.gif"), "broken picture"},
           Case{Fixture("truncated.bmp"), "broken picture"},
           Case{Fixture("huge-header-100000x100000.bmp"), "broken picture"},
           Case{Fixture("huge-screen-65535x65535.gif"), "broken picture"},
           Case{Fixture("zero-width.bmp"), "broken picture"},
           Case{Fixture("negative-width.bmp"), "broken picture"},
           Case{Fixture("decompression-bomb-9000x8000.png"), "picture too large"},
           Case{Fixture(""), "is a folder; use --recursive to read the pictures in it"},
       }) {
    const CliRun run = RunCli(c.picture);
    EXPECT_EQ(run.status, 2) << c.picture;
    EXPECT_TRUE(run.out.empty()) << c.picture;
    // One line: the tool, the picture, then the reason.
    EXPECT_EQ(run.err.rfind("kelvaro-cli: " + c.picture + ": " + c.message, 0), 0u) << run.err;
    // The first line feed must also be the last character, which allows exactly one line. For
    // empty output both sides would wrap to the same value, so it is the prefix test above that
    // catches silence.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST(Cli, PictureWithoutSymbolExitsWith1AfterTwentyAttempts) {
  const CliRun run = RunCli("--verbose " + Fixture("grey-40x30.jpg"));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  std::istringstream lines(run.err);
  std::string line;
  int attempts = 0;
  while (std::getline(lines, line)) {
    int attempt = -1, threshold = -1, pass = -99, consumed = 0;
    // %n stores the number of characters read but does not count towards the result, hence 3 for
    // four variables. Other lines, such as those starting with "extended" or the closing message,
    // fail to match and are skipped.
    if (std::sscanf(line.c_str(), "attempt %d threshold %d pass %d%n", &attempt, &threshold, &pass,
                    &consumed) != 3) {
      continue;
    }
    EXPECT_EQ(attempt, attempts);
    EXPECT_TRUE(threshold >= 20 && threshold <= 235) << line;
    EXPECT_NE(pass, 0) << line;  // no symbol: no pass reads a matrix
    // Nothing may follow the pass number: "attempt 0 threshold 108 pass 1" is 30 characters long
    // and consumed must be 30 too.
    EXPECT_EQ(static_cast<std::size_t>(consumed), line.size()) << line;
    ++attempts;
  }
  EXPECT_EQ(attempts, 20);
  EXPECT_NE(run.err.find("no PDF417 symbol recognized"), std::string::npos);
}

TEST(Cli, WorstOutcomeOfSeveralPicturesDecidesTheStatus) {
  // The same two outcomes run in both orders, so neither the first nor the last picture can be
  // what sets the status.
  EXPECT_EQ(RunCli(Fixture("grey-40x30.jpg") + " " + Fixture("missing.bmp")).status, 2);
  EXPECT_EQ(RunCli(Fixture("missing.bmp") + " " + Fixture("grey-40x30.jpg")).status, 2);
  EXPECT_EQ(RunCli(Fixture("grey-40x30.jpg") + " " + Fixture("colors-3x2.png")).status, 1);
}

const std::string kBoardingPass = std::string(KELVARO_SAMPLES_DIR) + "/boarding-pass.gif";
const std::string kBoardingPassContent =
    "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";

TEST(Cli, RecognizedPicturePrintsTheResultTextAndOneLineFeed) {
  const CliRun run = RunCli(kBoardingPass);
  EXPECT_EQ(run.status, 0);
  // The "\r\n" closes the result text itself; the final "\n" is the one line feed the tool adds.
  EXPECT_EQ(run.out, "Text $$$" + kBoardingPassContent + "$$$\r\n\n");
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(Cli, PayloadIsTheDecodedContentAlone) {
  const CliRun run = RunCli("--payload " + kBoardingPass);
  EXPECT_EQ(run.status, 0);
  // An exact match, so not even a line feed may follow the content.
  EXPECT_EQ(run.out, kBoardingPassContent);
}

TEST(Cli, SeveralPicturesEachGetAHeaderBeforeTheirResult) {
  const std::string symbol = Fixture("window-symbol.gif");
  const CliRun run = RunCli(kBoardingPass + " " + Fixture("grey-40x30.jpg") + " " + symbol);
  EXPECT_EQ(run.status, 1);  // the middle picture holds no symbol
  // The middle picture leaves no trace on standard output, not even a header, though it lowers the
  // overall status to 1.
  EXPECT_EQ(run.out, "==> " + kBoardingPass + " <==\nText $$$" + kBoardingPassContent +
                         "$$$\r\n\n==> " + symbol + " <==\nText $$$Kelvaro$$$\r\n\n");
}

TEST(Cli, VerboseReportsTheDecodeOfTheSuccessfulAttempt) {
  const CliRun run = RunCli("--verbose " + kBoardingPass);
  EXPECT_EQ(run.status, 0);
  int attempt = -1, threshold = -1, pass = -1, decode = -1;
  // The scan starts at the first character of standard error, so the attempt line has to come
  // first. ASSERT stops the test here because the values below would otherwise still be -1.
  ASSERT_EQ(std::sscanf(run.err.c_str(), "attempt %d threshold %d pass %d decode %d", &attempt,
                        &threshold, &pass, &decode),
            4)
      << run.err;
  EXPECT_EQ(attempt, 0);
  EXPECT_EQ(pass, 0);
  EXPECT_GE(decode, 0);
}

// Every line of standard error that reports an extended attempt, checked against its format.
std::vector<std::string> ExtendedLines(const std::string& err) {
  std::vector<std::string> found;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("extended ", 0) != 0) continue;
    int index = -1, turn = -1, scale = -1, threshold = -1, pass = -99, consumed = 0;
    char turnSuffix[2] = {};
    char binarizer[16] = {};
    // %1[m] takes an optional "m" straight after the angle. When it is absent the scan stops there
    // with 2 fields, otherwise it gives 3, so the rest of the line needs a second scan starting at
    // " scale ".
    const int fields =
        std::sscanf(line.c_str(), "extended %d turned %d%1[m] scale", &index, &turn, turnSuffix);
    const char* rest = line.c_str() + line.find(" scale ");
    EXPECT_GE(fields, 2) << line;
    EXPECT_EQ(std::sscanf(rest, " scale %d threshold %d binarizer %15s pass %d%n", &scale,
                          &threshold, binarizer, &pass, &consumed),
              4)
        << line;
    // Indexes run from 0 without gaps, since found holds one entry for each earlier extended line.
    EXPECT_EQ(index, static_cast<int>(found.size())) << line;
    EXPECT_TRUE(turn == 0 || turn == 90 || turn == 180 || turn == 270) << line;
    EXPECT_TRUE(scale >= 1 && scale <= 3) << line;
    const std::string b(binarizer);
    EXPECT_TRUE(b == "global" || b == "local" || b == "sharp1" || b == "sharp2") << line;
    int decode = 0;
    // consumed counts from rest, not from the start of the line. For "pass 0 decode 3" the tail is
    // " decode 3"; after any other pass value it must be empty.
    const std::string tail(rest + consumed);
    if (pass == 0) {
      EXPECT_EQ(std::sscanf(tail.c_str(), " decode %d", &decode), 1) << line;
    } else {
      EXPECT_TRUE(tail.empty()) << line;
    }
    found.push_back(line);
  }
  return found;
}

TEST(Cli, SidewaysSymbolIsReadByTheExtendedSearchAfterTheTwentyAttempts) {
  const std::string turned = Fixture("boarding-pass-turned.gif");
  const CliRun run = RunCli("--verbose --payload " + turned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBoardingPassContent);
  EXPECT_NE(run.err.find("attempt 19 threshold"), std::string::npos) << run.err;
  const std::vector<std::string> extended = ExtendedLines(run.err);
  // back() below needs at least one element, so an empty list has to end the test here.
  ASSERT_FALSE(extended.empty()) << run.err;
  // The successful line is the last one, so the search stops at its first read.
  EXPECT_NE(extended.back().find(" pass 0 decode "), std::string::npos) << extended.back();
  EXPECT_LT(run.err.find("attempt 19 "), run.err.find("extended 0 "));
}

TEST(Cli, ExactRunsTheTwentyAttemptsAlone) {
  const CliRun turned = RunCli("--exact --verbose " + Fixture("boarding-pass-turned.gif"));
  EXPECT_EQ(turned.status, 1);
  EXPECT_TRUE(turned.out.empty());
  EXPECT_TRUE(ExtendedLines(turned.err).empty()) << turned.err;
  EXPECT_NE(turned.err.find("attempt 19 threshold"), std::string::npos);
  // Upright, --exact changes nothing: the same result and the same attempt lines.
  const CliRun exact = RunCli("--exact --verbose " + kBoardingPass);
  const CliRun plain = RunCli("--verbose " + kBoardingPass);
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.out, plain.out);
  // All of standard error is compared across two runs, so verbose output for this picture must
  // hold nothing that varies, such as timings.
  EXPECT_EQ(exact.err, plain.err);
}

TEST(Cli, DoubleDashEndsTheOptions) {
  const CliRun run = RunCli("-- --verbose");
  EXPECT_EQ(run.status, 2);
  // After "--" the word --verbose is taken as a picture name, and the error shows it unchanged.
  EXPECT_EQ(run.err, "kelvaro-cli: --verbose: no such file\n");
}

}  // namespace
