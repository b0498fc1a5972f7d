// Reading the pictures of a batch on several threads while handing each one on in the order of
// the arguments, so the output does not depend on how many threads read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/picture_read.h"
#include "kelvaro/work_pool.h"

namespace kelvaro::cli {

// Calls `read` for every file (with its index in `files`), on a pool of `jobs` threads that it
// passes on for the reads' searches (on the calling thread alone, without a pool, for 1), and
// `emit` on the calling thread for each result in file order, as soon as it and all before it are
// done.
void ReadInOrder(const std::vector<std::string>& files, std::size_t jobs,
                 const std::function<PictureRead(std::size_t, WorkPool*)>& read,
                 const std::function<void(PictureRead&)>& emit);

}  // namespace kelvaro::cli
