// The strip's rows are one filter byte and white bits; they are deflated a megabyte at a time.
#include "tests/support/white_strip.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>

namespace kelvaro::testing {

// Builds a PNG in memory from a header, the deflated rows and an end mark, each wrapped by a
// helper that adds its length and checksum. The rows are all alike, so one prepared block is fed
// to the compressor again and again, and the pixels are never held in full. The round that uses up
// the last rows must finish the stream, or its end would be missing.
std::vector<std::uint8_t> WhiteStripPng(std::uint32_t width, std::uint32_t height) {
  const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const auto chunk = [&](std::vector<std::uint8_t>& out, const char* kind,
                         const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the kind and the data but not
    // the length.
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {1, 0, 0, 0, 0});
  const std::size_t rowBytes = 1 + (std::size_t{width} + 7) / 8;
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  // Whole rows only, at least one: width 1000 gives 126 bytes a row and 8322 rows a block.
  std::vector<std::uint8_t> rows(rowBytes * std::max<std::size_t>(1, (1 << 20) / rowBytes), 0xFF);
  for (std::size_t at = 0; at < rows.size(); at += rowBytes) rows[at] = 0;
  const std::size_t rowsPerBlock = rows.size() / rowBytes;
  std::vector<std::uint8_t> packed;
  std::vector<std::uint8_t> out(1 << 16);
  for (std::size_t left = height; left > 0;) {
    const std::size_t count = std::min(left, rowsPerBlock);
    left -= count;
    stream.next_in = rows.data();
    stream.avail_in = static_cast<uInt>(count * rowBytes);
    // A full output buffer may mean more is pending, so the same input round goes on until space
    // is left over.
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      packed.insert(packed.end(), out.data(), stream.next_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

}  // namespace kelvaro::testing
