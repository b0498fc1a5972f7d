// The terminal tool's memory budget as a user meets it: --max-memory, the refusal that names the
// limit, and hostile pictures refused having used little memory, one at a time or sixteen at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvaro/memory_budget.h"
#include "tests/support/cli_run.h"
#include "tests/support/white_strip.h"

extern char** environ;

namespace kelvaro {
namespace {

using testing::CliRun;
using testing::RunCommand;

std::string Fixture(const std::string& name) {
  return std::string(KELVARO_FIXTURES_DIR) + "/" + name;
}

std::string Sample() {
  return std::string(KELVARO_SAMPLES_DIR) + "/boarding-pass.gif";
}

CliRun RunCli(const std::string& arguments) {
  return RunCommand(std::string(KELVARO_CLI) + " " + arguments);
}

// The tool's exit status and its peak resident memory, in bytes, as the system counted it.
struct Measured {
  int status = -1;
  std::int64_t peakBytes = 0;
};

Measured RunMeasured(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {KELVARO_CLI};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  Measured measured;
  if (posix_spawn(&child, KELVARO_CLI, &actions, nullptr, argv.data(), environ) == 0) {
    int raw = 0;
    rusage usage{};
    if (wait4(child, &raw, 0, &usage) == child && WIFEXITED(raw)) {
      measured.status = WEXITSTATUS(raw);
      measured.peakBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return measured;
}

// A sanitizer's shadow memory and quarantine make the peaks of its builds no measure.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeaksMeasurable = false;
#else
constexpr bool kPeaksMeasurable = true;
#endif

constexpr std::int64_t kMiB = 1024 * 1024;

void ExpectPeakBelow(const Measured& run, std::int64_t most, const std::string& what) {
  if (!kPeaksMeasurable) return;
  EXPECT_GT(run.peakBytes, 0) << what;
  EXPECT_LT(run.peakBytes, most) << what;
}

TEST(CliMemory, MaxMemoryTakesASizeInBytesOrWithAUnit) {
  for (const char* wrong : {"--max-memory", "--max-memory 12", "--max-memory 5X", "--max-memory=0M",
                            "--max-memory 2GB", "--max-memory -1G", "--max-memory 99999999999G"}) {
    const CliRun run = RunCli(std::string(wrong) + " " + Fixture("grey-40x30.jpg"));
    EXPECT_EQ(run.status, 64) << wrong;
    EXPECT_NE(run.err.find("--max-memory needs a size"), std::string::npos) << wrong << run.err;
  }
  for (const char* right : {"--max-memory 512M", "--max-memory=2g", "--max-memory 1073741824",
                            "--max-memory 300000k"}) {
    const CliRun run = RunCli(std::string(right) + " " + Sample());
    EXPECT_EQ(run.status, 0) << right << run.err;
    EXPECT_FALSE(run.out.empty()) << right;
  }
}

TEST(CliMemory, APictureThatAloneNeedsMoreThanTheLimitIsNotLoadedAndTheReasonNamesIt) {
  const CliRun run = RunCli("--max-memory 16M " + Sample());
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("MiB of memory, more than the limit of 16 MiB (--max-memory)"),
            std::string::npos)
      << run.err;
  // The same picture with the default budget, and with one just large enough for it.
  EXPECT_EQ(RunCli(Sample()).status, 0);
  EXPECT_EQ(RunCli("--max-memory 256M " + Sample()).status, 0);
}

// Every committed bomb is refused from its header, or decoded within its share.
TEST(CliMemory, HostileFilesAreRefusedOrReadWithinTheirBudget) {
  struct Case {
    const char* fixture;
    int status;
    std::int64_t mostBytes;
  };
  for (const Case& c : {
           Case{"hostile/progressive-cmyk-8192x8192.jpg", 2, 64 * kMiB},
           Case{"hostile/one-scan-a-component-8192x8192.jpg", 2, 64 * kMiB},
           Case{"hostile/tiny-data-8000x8000.png", 2, 64 * kMiB},
           Case{"hostile/interlaced-tiny-data-8000x8000.png", 2, 64 * kMiB},
           Case{"hostile/tiny-data-8000x8000.gif", 2, 64 * kMiB},
           // A legal file of colour 0 throughout: read, nothing found, within the budget.
           Case{"hostile/rle8-end-marker-only-8000x8000.bmp", 1, kDefaultMemoryBudget},
       }) {
    const Measured run = RunMeasured({"--jobs", "4", Fixture(c.fixture)});
    EXPECT_EQ(run.status, c.status) << c.fixture;
    ExpectPeakBelow(run, c.mostBytes, c.fixture);
  }
}

TEST(CliMemory, SixteenBombsAtOnceStayFarBelowTheBudget) {
  std::vector<std::string> arguments = {"--jobs", "16"};
  for (int i = 0; i < 16; ++i)
    arguments.push_back(Fixture("hostile/progressive-cmyk-8192x8192.jpg"));
  const Measured run = RunMeasured(arguments);
  EXPECT_EQ(run.status, 2);
  ExpectPeakBelow(run, 64 * kMiB, "sixteen bombs");
}

// The strip is written at test time: 130 KB that declare 67,108,864 rows.
TEST(CliMemory, TheLongestStripIsRefusedWithinThreeTimesItsRaster) {
  const auto path = testing::ProcessTempPath("strip-1x67108864.png");
  {
    const std::vector<std::uint8_t> png = testing::WhiteStripPng(1, 67108864);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const CliRun run = RunCli(path.string());
  const Measured measured = RunMeasured({path.string()});
  std::filesystem::remove(path);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("21 x 67108884 with the recognition's white border"), std::string::npos)
      << run.err;
  // Its raster: 4 bytes a row.
  ExpectPeakBelow(measured, 3 * 4 * 67108864LL + 16 * kMiB, "the strip");
}

}  // namespace
}  // namespace kelvaro
