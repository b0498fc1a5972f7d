// GIF output for test pictures.
#include "tests/support/gif_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace kelvaro::testing {

namespace {

class BitPacker {
 public:
  void Put(std::uint32_t code, int bits) {
    accumulator_ |= code << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      filled_ -= 8;
    }
  }
  void Flush() {
    if (filled_ > 0) bytes.push_back(static_cast<std::uint8_t>(accumulator_ & 0xFF));
    accumulator_ = 0;
    filled_ = 0;
  }
  std::vector<std::uint8_t> bytes;

 private:
  std::uint32_t accumulator_ = 0;
  int filled_ = 0;
};

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

bool WriteGif(const Picture& raster, const std::string& path) {
  constexpr std::uint32_t kClear = 256;
  constexpr std::uint32_t kEnd = 257;
  constexpr int kCodeBits = 9;
  // Each literal adds a table entry; clearing before entry 511 keeps every code at 9 bits.
  constexpr int kLiteralsPerClear = 250;

  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, raster.width);
  PutWord(out, raster.height);
  out.insert(out.end(), {0xF7, 0, 0});  // global colour table of 256 entries
  for (int level = 0; level < 256; ++level) {
    out.insert(out.end(), {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                           static_cast<std::uint8_t>(level)});
  }
  out.push_back(',');
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, raster.width);
  PutWord(out, raster.height);
  out.push_back(0);  // no local table, not interlaced
  out.push_back(8);  // minimum code size

  BitPacker packer;
  int literals = 0;
  for (int y = raster.height - 1; y >= 0; --y) {  // GIF rows run top-down
    const std::uint8_t* row = raster.pixels.data() +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (int x = 0; x < raster.width; ++x) {
      if (literals % kLiteralsPerClear == 0) packer.Put(kClear, kCodeBits);
      packer.Put(row[3 * x + 1], kCodeBits);
      ++literals;
    }
  }
  packer.Put(kEnd, kCodeBits);
  packer.Flush();
  for (std::size_t at = 0; at < packer.bytes.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, packer.bytes.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), packer.bytes.begin() + static_cast<std::ptrdiff_t>(at),
               packer.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out.push_back(0);    // end of image data
  out.push_back(';');  // trailer

  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace kelvaro::testing
