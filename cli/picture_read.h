// One picture of the terminal tool's batch: loaded from its file and read by the library, with
// everything it reports kept for the batch to print in argument order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"

namespace kelvaro::cli {

struct PictureRead {
  std::string file;
  bool loaded = false;
  std::string failure;              // why the picture could not be loaded or read
  std::vector<ReadResult> results;  // when loaded: the read symbols, or one failure status
  std::string attemptLines;         // "attempt I threshold T pass P [decode D]" lines
};

// Never throws: a picture that cannot be loaded, or memory that runs out, is a failure. With
// `verbose` the attempts are kept as lines (`options.onAttempt` is replaced). With a `budget`
// the picture waits for its share of it (counting `threads` on its read with `options.pool`),
// reads without the pool when only that share is free, and is refused when it alone needs more.
// A time limit counts the loading too: the read gets what the loading left of it.
PictureRead ReadPictureFile(const std::string& file, ReadOptions options, bool verbose,
                            MemoryBudget* budget = nullptr, std::size_t threads = 1);
// The same for a file's `contents` in memory, shown as `name`, for which `share` of the budget is
// already taken: the read takes it over.
PictureRead ReadPictureContents(const std::string& name, std::vector<std::uint8_t> contents,
                                std::int64_t share, ReadOptions options, bool verbose,
                                MemoryBudget* budget = nullptr, std::size_t threads = 1);

}  // namespace kelvaro::cli
