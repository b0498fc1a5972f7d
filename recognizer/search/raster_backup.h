// What a reading that draws on a binarized raster needs to give it back: one bit a byte while
// every byte is black or white, a copy of the raster otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

class RasterBackup {
 public:
  RasterBackup() = default;
  ~RasterBackup() { ReleaseImageBuffer(copy_); }
  RasterBackup(const RasterBackup&) = delete;
  RasterBackup& operator=(const RasterBackup&) = delete;

  // Keeps the pixels of `raster`'s rows (a twenty-fourth of them while all are 0 or 255).
  // Throws std::bad_alloc, or ReadStopped as `stop` says.
  void Save(const ImageBuffer& raster, const ReadStop* stop);
  // Gives `raster`, the one saved with its shape and memory, the pixels it had when saved; from a
  // copy, the copy itself takes its place. Not stopped: it is no longer than a copy.
  void Restore(ImageBuffer& raster);
  // Whether the bits stand for the raster (not a copy).
  bool Packed() const { return packed_; }

 private:
  bool packed_ = false;
  std::vector<std::uint8_t> bits_;  // per row, one byte for each eight bytes of pixels
  ImageBuffer copy_{};
};

}  // namespace kelvaro
