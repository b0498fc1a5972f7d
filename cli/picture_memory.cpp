// A share only grows without waiting; a picture that would have to wait gives back what it holds
// first, so that no picture waits while holding memory that others wait for.
#include "cli/picture_memory.h"

#include <sys/stat.h>
// The sanitizers bring allocators of their own, which glibc's trimming does not know.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KELVARO_TRIM_HEAPS 1
#include <malloc.h>
#endif

#include <algorithm>

#include "loader/picture_limits.h"

namespace kelvaro::cli {

void KeepLargeBlocksOutOfHeaps() {
#ifdef KELVARO_TRIM_HEAPS
  // A fixed threshold: glibc would raise it to the size of every mapped block freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

PictureMemory::~PictureMemory() {
  if (held_ <= 0) return;
#ifdef KELVARO_TRIM_HEAPS
  // The heaps of the threads that worked on the picture keep much of what its read freed; it goes
  // back to the system before the share does, so that the budget counts what the process holds.
  malloc_trim(0);
#endif
  budget_->Release(held_);
}

std::string PictureMemory::TakeFileShare(const std::string& file) {
  if (budget_ == nullptr) return {};
  struct stat info {};
  std::int64_t bytes = kMaxPictureFileBytes + 1;
  if (stat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};  // the loader says why
  if (S_ISREG(info.st_mode)) bytes = std::min<std::int64_t>(info.st_size + 1, bytes);
  if (bytes > budget_->Limit()) return Refusal(bytes);
  budget_->Reserve(bytes);
  held_ = fileBytes_ = bytes;
  return {};
}

void PictureMemory::AdoptFileShare(std::int64_t bytes) {
  if (budget_ == nullptr) return;
  held_ = fileBytes_ = bytes;
}

PictureAdmission PictureMemory::Admission() {
  if (budget_ == nullptr) return {};
  return [this](const PictureNeed& need) -> std::string {
    // While decoding: the file and the decoder's memory. While reading: the raster until the read
    // has framed it, and the read's own memory.
    const std::int64_t decoding = fileBytes_ + need.decodeBytes;
    const std::int64_t raster = PictureBytes(need.width, need.height);
    const auto total = [&](std::size_t threads) {
      return std::max(decoding, raster + ReadMemoryNeed(need.width, need.height, threads));
    };
    const std::int64_t alone = total(1);
    if (alone > budget_->Limit()) return Refusal(alone);
    deferred_ = false;
    usePool_ = threads_ > 1 && Grow(total(threads_));
    if (usePool_ || Grow(alone)) return {};
    budget_->Release(held_);
    held_ = 0;
    deferredNeed_ = alone;
    deferred_ = true;
    return "waiting for memory";
  };
}

void PictureMemory::WaitForDeferredNeed() {
  budget_->Reserve(deferredNeed_);
  held_ = deferredNeed_;
  deferred_ = false;
}

bool PictureMemory::Grow(std::int64_t bytes) {
  if (bytes <= held_) return true;
  if (!budget_->TryReserve(bytes - held_)) return false;
  held_ = bytes;
  return true;
}

std::string PictureMemory::Refusal(std::int64_t bytes) const {
  constexpr std::int64_t kMiB = 1024 * 1024;
  return "needs " + std::to_string((bytes + kMiB - 1) / kMiB) +
         " MiB of memory, more than the limit of " + std::to_string(budget_->Limit() / kMiB) +
         " MiB (--max-memory)";
}

}  // namespace kelvaro::cli
