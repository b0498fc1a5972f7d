// A program of its own that reads a PDF417 symbol through the installed Kelvaro package: the
// picture is a raw 8-bit grey file, one byte a pixel, rows from the top.
#include <kelvaro/kelvaro.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: read_picture GREY-FILE WIDTH HEIGHT\n", stderr);
    return 64;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> grey{std::istreambuf_iterator<char>(file), {}};
  const int width = std::stoi(argv[2]);
  const int height = std::stoi(argv[3]);
  if (width <= 0 || height <= 0 || grey.size() != static_cast<std::size_t>(width) * height) {
    std::fputs("read_picture: the file does not hold WIDTH x HEIGHT bytes\n", stderr);
    return 2;
  }

  // Reading the picture: a view of its pixels, then the symbols in it.
  const kelvaro::PictureView picture{grey.data(), width, height, width,
                                     kelvaro::PixelFormat::kGrey8};
  for (const kelvaro::ReadResult& symbol : kelvaro::ReadBarcodes(picture)) {
    if (symbol.status != kelvaro::ReadStatus::kRead) return 1;
    std::fwrite(symbol.payload.data(), 1, symbol.payload.size(), stdout);
  }
  return 0;
}
