// One picture of the terminal tool's batch: loaded from its file and read by the library, with
// everything it reports kept for the batch to print in argument order.
#pragma once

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
// `verbose` the attempts are kept as lines (`options.onAttempt` is replaced). A time limit counts
// the loading too: the read gets what the loading left of it.
PictureRead ReadPictureFile(const std::string& file, ReadOptions options, bool verbose);

}  // namespace kelvaro::cli
