// The picture on standard input: read whole before the batch begins, its bytes counted in the
// run's memory budget from then until its read ends, as a file's are while it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/picture_read.h"

namespace kelvaro::cli {

class StandardInput {
 public:
  StandardInput() = default;
  ~StandardInput();
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  // Reads to the end, within the loader's file limit and the budget (which nothing else may hold
  // yet); what is more is refused, for its read to report.
  void ReadAll(MemoryBudget* budget);
  // The picture read from those bytes, named "-"; once.
  PictureRead Read(const ReadOptions& options, bool verbose, std::size_t threads);

 private:
  MemoryBudget* budget_ = nullptr;
  std::vector<std::uint8_t> contents_;
  std::int64_t share_ = 0;
  std::string failure_;
};

}  // namespace kelvaro::cli
