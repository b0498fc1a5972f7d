// Standard input cannot be read twice, nor its size known before it ends: it is read once, into
// memory, under a share as large as it may be, which shrinks to the bytes it turned out to hold.
#include "cli/standard_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "cli/input_list.h"
#include "loader/picture_limits.h"

namespace kelvaro::cli {

StandardInput::~StandardInput() {
  if (budget_ != nullptr && share_ > 0) budget_->Release(share_);
}

void StandardInput::ReadAll(MemoryBudget* budget) {
  // Nobody types a picture: waiting for one would look like a hang.
  if (isatty(STDIN_FILENO) != 0) {
    failure_ = "standard input is a terminal, not a picture piped in";
    return;
  }
  constexpr std::int64_t kMiB = 1024 * 1024;
  const std::int64_t fileLimit = kMaxPictureFileBytes + 1;
  std::int64_t most = fileLimit;
  if (budget != nullptr) {
    most = std::min(most, budget->Limit());
    if (!budget->TryReserve(most)) {
      failure_ = "the memory for standard input was not granted";
      return;
    }
    budget_ = budget;
    share_ = most;
  }
  try {
    std::size_t filled = 0;
    for (;;) {
      if (filled == contents_.size()) {
        if (contents_.size() >= static_cast<std::size_t>(most)) {
          failure_ = most == fileLimit ? "file too large for a picture"
                                       : "needs more memory than the limit of " +
                                             std::to_string(most / kMiB) + " MiB (--max-memory)";
          contents_ = {};
          break;
        }
        contents_.resize(
            std::min<std::size_t>(2 * contents_.size() + 65536, static_cast<std::size_t>(most)));
      }
      const ssize_t got = read(STDIN_FILENO, contents_.data() + filled, contents_.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failure_ = std::string("cannot read standard input: ") + std::strerror(errno);
        contents_ = {};
        break;
      }
      if (got == 0) {
        contents_.resize(filled);
        contents_.shrink_to_fit();
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    failure_ = "not enough memory to read standard input";
    contents_ = {};
  }
  if (budget_ != nullptr) {
    const std::int64_t kept =
        failure_.empty() ? static_cast<std::int64_t>(contents_.size()) + 1 : 0;
    budget_->Release(share_ - kept);
    share_ = kept;
  }
}

PictureRead StandardInput::Read(const ReadOptions& options, bool verbose, std::size_t threads) {
  if (!failure_.empty()) {
    PictureRead read;
    read.file = kStandardInput;
    read.failure = failure_;
    return read;
  }
  const std::int64_t share = share_;
  share_ = 0;  // the read's own share takes it over
  return ReadPictureContents(kStandardInput, std::move(contents_), share, options, verbose, budget_,
                             threads);
}

}  // namespace kelvaro::cli
