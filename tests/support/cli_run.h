// Running the terminal tool from a test as a user would, and reading its JSON with jq.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvaro::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// A path for this test process alone.
inline std::filesystem::path ProcessTempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("kelvaro-test-" + std::to_string(::getpid()) + "-" + name);
}

// Runs a shell command with no input, and gives its status and both outputs.
inline CliRun RunCommand(const std::string& command) {
  const auto out = ProcessTempPath("out");
  const auto err = ProcessTempPath("err");
  const int raw =
      std::system((command + " >" + out.string() + " 2>" + err.string() + " </dev/null").c_str());
  CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// jq's raw output of `filter` over `json`; a JSON error fails the test.
inline std::string Jq(const std::string& json, const std::string& filter) {
  const auto input = ProcessTempPath("json");
  std::ofstream(input, std::ios::binary) << json;
  const CliRun run = RunCommand("jq -r '" + filter + "' " + input.string());
  std::filesystem::remove(input);
  EXPECT_EQ(run.status, 0) << run.err << json;
  return run.out;
}

}  // namespace kelvaro::testing
