// kelvaro-fake-rows: writes the tiled fake rows as a PNG file, for measuring the command-line
// tool on a picture that keeps every route of the search busy and reads as none.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/fake_rows.h"

namespace {

bool WritePng(const kelvaro::Picture& raster, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width),
                 static_cast<png_uint_32>(raster.height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::string row(static_cast<std::size_t>(raster.width), '\0');
    for (std::int32_t y = raster.height - 1; y >= 0; --y) {  // the raster is bottom-up
      const std::uint8_t* from = raster.pixels.data() + static_cast<std::size_t>(y) *
                                                            static_cast<std::size_t>(raster.stride);
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<char>(from[3 * x + 1]);
      png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fputs("Usage: kelvaro-fake-rows OUT.png [WIDTH HEIGHT]\n", stderr);
    return 64;
  }
  kelvaro::testing::FakeRowsLayout layout;
  if (argc == 4) {
    layout.width = std::atoi(argv[2]);
    layout.height = std::atoi(argv[3]);
    if (layout.width < 1 || layout.height < 1) {
      std::fputs("kelvaro-fake-rows: width and height must be positive\n", stderr);
      return 64;
    }
  }
  if (!WritePng(kelvaro::testing::FakeRowsPicture(layout), argv[1])) {
    std::fprintf(stderr, "kelvaro-fake-rows: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
