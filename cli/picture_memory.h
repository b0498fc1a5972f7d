// One picture's share of the run's memory budget: the file's bytes first, then, once its header
// is known, all that its decoding and its read will hold at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kelvaro/memory_budget.h"
#include "loader/picture_file.h"

namespace kelvaro::cli {

// Blocks of a megabyte and more (the pictures, their copies) are mapped for themselves and given
// back when freed, instead of staying in the heap of the thread that freed them: with many
// threads those heaps would otherwise keep a copy each. Once, before the first read.
void KeepLargeBlocksOutOfHeaps();

class PictureMemory {
 public:
  // Without a budget nothing is counted and everything is admitted. `threads`: how many may work
  // on the picture's read with the pool.
  PictureMemory(MemoryBudget* budget, std::size_t threads) : budget_(budget), threads_(threads) {}
  ~PictureMemory();
  PictureMemory(const PictureMemory&) = delete;
  PictureMemory& operator=(const PictureMemory&) = delete;

  // Waits for the share of the file's bytes (as large as the file limit when its size is not
  // known); the refusal, or empty.
  std::string TakeFileShare(const std::string& file);
  // Takes over `bytes` already taken from the budget for a file's contents held in memory.
  void AdoptFileShare(std::int64_t bytes);
  // The loader's admission: grows the share to the picture's need, with the pool if that is free
  // at once, else without it. When neither is free it gives the whole share back and defers.
  PictureAdmission Admission();
  // After a load the admission deferred: waits for the need it found, to load again.
  bool Deferred() const { return deferred_; }
  void WaitForDeferredNeed();
  // Whether the read may use the pool: its share counts the pool's threads.
  bool UsePool() const { return usePool_; }

 private:
  bool Grow(std::int64_t bytes);
  std::string Refusal(std::int64_t bytes) const;

  MemoryBudget* budget_;
  std::size_t threads_;
  std::int64_t held_ = 0;
  std::int64_t fileBytes_ = 0;
  std::int64_t deferredNeed_ = 0;
  bool deferred_ = false;
  bool usePool_ = true;
};

}  // namespace kelvaro::cli
