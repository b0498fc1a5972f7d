// Writes the seeds of the read and pass targets: zint symbols at one pixel a module and three a
// row, in the input format of fuzz_raster.h, so that the targets draw them at two pixels a module.
// Build and run from the top of the tree (zint only):
//   c++ -std=c++20 -O1 fuzz/make_seeds.cpp -lzint -o /tmp/make_seeds && /tmp/make_seeds fuzz/corpus
#include <zint.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRowHeight = 3;  // input pixels a symbol row
constexpr int kMargin = 4;     // white input pixels around a picture
constexpr std::uint8_t kScaleTwo = 1;
constexpr std::uint8_t kGrey = 4;

struct Symbol {
  int rows = 0;
  int width = 0;
  std::vector<std::uint8_t> dark;  // rows × width, 1 = dark
};

Symbol Encode(const std::string& data, int columns, bool compact = false, int macroIndex = 0) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
  symbol->input_mode = DATA_MODE;
  symbol->option_2 = columns;
  if (macroIndex > 0) {
    symbol->structapp.index = macroIndex;
    symbol->structapp.count = 3;
    std::strcpy(symbol->structapp.id, "042");
  }
  const int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<int>(data.size()));
  if (status >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);
  Symbol out{symbol->rows, symbol->width, {}};
  for (int r = 0; r < out.rows; ++r) {
    for (int m = 0; m < out.width; ++m) {
      out.dark.push_back(
          static_cast<std::uint8_t>((symbol->encoded_data[r][m >> 3] >> (m & 7)) & 1));
    }
  }
  ZBarcode_Delete(symbol);
  return out;
}

// A white sheet of input pixels (1 = dark) with symbols placed on it.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dark;

  Sheet(int w, int h) : width(w), height(h), dark(static_cast<std::size_t>(w * h), 0) {}

  // Draws `symbol` with its top left module at (x, y), leaving the first `cutLeft` and the last
  // `cutRight` modules of every row white.
  void Place(const Symbol& symbol, int x, int y, int cutLeft = 0, int cutRight = 0) {
    for (int py = 0; py < symbol.rows * kRowHeight; ++py) {
      for (int m = cutLeft; m < symbol.width - cutRight; ++m) {
        if (symbol.dark[static_cast<std::size_t>(py / kRowHeight * symbol.width + m)] == 0)
          continue;
        dark[static_cast<std::size_t>((y + py) * width + x + m)] = 1;
      }
    }
  }
};

Sheet Alone(const Symbol& symbol, int cutLeft = 0, int cutRight = 0) {
  Sheet sheet(symbol.width + 2 * kMargin, symbol.rows * kRowHeight + 2 * kMargin);
  sheet.Place(symbol, kMargin, kMargin, cutLeft, cutRight);
  return sheet;
}

// Pixel bytes, then the trailer: width and height less one, the layout byte, the option byte.
// Colour pictures are dark red on pale yellow, so that a swapped channel order shows.
std::vector<std::uint8_t> Input(const Sheet& sheet, std::uint8_t layout, std::uint8_t options) {
  std::vector<std::uint8_t> bytes;
  const bool grey = (layout & kGrey) != 0;
  for (const std::uint8_t d : sheet.dark) {
    if (grey) {
      bytes.push_back(d != 0 ? 0 : 255);
    } else if (d != 0) {
      bytes.insert(bytes.end(), {40, 20, 120});
    } else {
      bytes.insert(bytes.end(), {190, 245, 255});
    }
  }
  bytes.insert(bytes.end(), {static_cast<std::uint8_t>(sheet.width - 1),
                             static_cast<std::uint8_t>(sheet.height - 1), layout, options});
  if (sheet.width > 256 || sheet.height > 256) throw std::runtime_error("sheet too large");
  return bytes;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const char* target : {"read_barcodes", "raster_pass", "one_sided_pass"}) {
    std::filesystem::create_directories(dir + "/" + target);
  }
  const Symbol digits = Encode("3141592653589793238462643383279502884197", 2);
  const Symbol text = Encode("Kelvaro reads PDF417", 2, false, 2);
  std::string allBytes;
  for (int b = 0; b < 48; ++b) allBytes.push_back(static_cast<char>(b * 5 + 3));
  const Symbol bytes = Encode(allBytes, 3);
  const Symbol compact = Encode("compact PDF417 reads", 3, true);
  const Symbol stacked[] = {Encode("first", 2), Encode("second 2", 2), Encode("third 333", 2)};
  const Symbol small[] = {Encode("one", 1, true), Encode("two 22", 1, true),
                          Encode("three 333", 1, true)};

  // Three symbols one above the other, and three compact ones side by side for the region
  // by region reading.
  int stackedHeight = 2 * kMargin;
  int tallest = 0;
  for (int i = 0; i < 3; ++i) {
    stackedHeight += stacked[i].rows * kRowHeight + 10;
    tallest = std::max(tallest, small[i].rows * kRowHeight);
  }
  Sheet three(stacked[0].width + 2 * kMargin, stackedHeight);
  // Two one-column symbols side by side and a third below them: start and stop columns to pair.
  const Symbol pair[] = {Encode("left 1", 1), Encode("right 22", 1), Encode("below 333", 1)};
  const int band = std::max(pair[0].rows, pair[1].rows) * kRowHeight + 10;
  Sheet sheet(2 * pair[0].width + 2 * kMargin + 8, band + pair[2].rows * kRowHeight + 2 * kMargin);
  sheet.Place(pair[0], kMargin, kMargin);
  sheet.Place(pair[1], kMargin + pair[0].width + 8, kMargin);
  sheet.Place(pair[2], kMargin, kMargin + band);
  Sheet across(3 * small[0].width + 2 * kMargin + 16, tallest + 2 * kMargin);
  for (int i = 0, y = kMargin; i < 3; y += stacked[i].rows * kRowHeight + 10, ++i) {
    three.Place(stacked[i], kMargin, y);
    across.Place(small[i], kMargin + i * (small[0].width + 8), kMargin);
  }

  // The read target: every option (exact, three symbols, pool) for each picture, the layouts and
  // row paddings spread over them.
  struct Picture {
    const char* name;
    Sheet sheet;
    bool grey;
  };
  const Picture pictures[] = {{"digits", Alone(digits), true},
                              {"text-colour", Alone(text), false},
                              {"three", three, true},
                              {"compact", Alone(compact), true}};
  int base = 0;
  for (const Picture& picture : pictures) {
    for (int options = 0; options < 8; ++options, ++base) {
      const int layoutIndex = base % 4;
      const int padding = (3 * base) % 8;
      const auto layout = static_cast<std::uint8_t>(kScaleTwo | (picture.grey ? kGrey : 0) |
                                                    padding << 3 | layoutIndex << 6);
      Write(dir + "/read_barcodes/" + picture.name + "-" + std::to_string(options),
            Input(picture.sheet, layout, static_cast<std::uint8_t>(options)));
    }
  }

  // The pass targets: the option byte is the attempt.
  Write(dir + "/raster_pass/digits", Input(Alone(digits), kScaleTwo | kGrey, 0));
  Write(dir + "/raster_pass/bytes", Input(Alone(bytes), kScaleTwo | kGrey, 3));
  Write(dir + "/raster_pass/text-colour", Input(Alone(text), kScaleTwo, 0));
  Write(dir + "/raster_pass/stripes", {0, 0, 255, 255, 63, 31, kGrey | 3, 0});
  Write(dir + "/one_sided_pass/compact", Input(Alone(compact), kScaleTwo | kGrey, 0));
  Write(dir + "/one_sided_pass/cut-left", Input(Alone(digits, 34, 0), kScaleTwo | kGrey, 0));
  Write(dir + "/one_sided_pass/cut-right", Input(Alone(bytes, 0, 35), kScaleTwo | kGrey, 5));
  Write(dir + "/one_sided_pass/three-across", Input(across, kScaleTwo | kGrey, 0));
  Write(dir + "/one_sided_pass/sheet", Input(sheet, kScaleTwo | kGrey, 0));
  return 0;
}
