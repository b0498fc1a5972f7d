// The grey level that splits a picture's histogram into ink and paper, worked out once per
// search and only when an attempt first asks for it.
#pragma once

#include <cstdint>
#include <exception>
#include <mutex>

#include "recognizer/image/image_buffer.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// The grey level that best splits the raster's histogram into two classes (Otsu's criterion):
// the middle between ink and paper, where an enlarged copy's blended edges divide evenly.
std::int32_t SplittingThreshold(const ImageBuffer& raster, const ReadStop* stop);

// SplittingThreshold of one picture, on whichever thread first asks: a sideways symbol is mostly
// read before anyone does.
class LazySplit {
 public:
  explicit LazySplit(const ImageBuffer& picture) : picture_(picture) {}
  // A failure (a stop) is every caller's: kept and thrown again to each.
  std::int32_t Get(const ReadStop* stop);

 private:
  const ImageBuffer& picture_;
  std::mutex mutex_;
  bool done_ = false;
  std::int32_t split_ = 128;
  std::exception_ptr error_;
};

}  // namespace kelvaro
