// Drives libzint for test pictures.
#include "tests/support/zint_symbol.h"

#include <zint.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "recognizer/image/image_buffer.h"

namespace kelvaro::testing {

namespace {

// Runs the zint encoder and turns its symbols into rasters. Both encode functions fill in a zint
// symbol, encode, throw on an error, and let RowsOf copy the modules out, so the result outlives
// the symbol, which this deleter frees on return and on a throw alike. The module rows can then be
// drawn as black pixels on a white raster stored bottom-up, and a raster can be copied into
// separately allocated pixel memory.
struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Call only after a successful encode. The column count is worked back from the width: 137 modules
// less 69 fixed ones leave 68, so 4 columns; in the compact form 103 less 35 gives the same 4.
ModuleRows RowsOf(const zint_symbol* symbol) {
  ModuleRows rows;
  rows.rows = symbol->rows;
  rows.width = symbol->width;
  // 17 modules per codeword: start, left indicator, data, right indicator, then an 18-module stop;
  // the compact form ends after the data in a one-module bar.
  rows.columns = symbol->symbology == BARCODE_PDF417COMP ? (symbol->width - 17 - 17 - 1) / 17
                                                         : (symbol->width - 17 - 17 - 17 - 18) / 17;
  rows.securityLevel = symbol->option_1;
  rows.modules.resize(static_cast<std::size_t>(rows.rows * rows.width));
  for (int r = 0; r < rows.rows; ++r) {
    for (int m = 0; m < rows.width; ++m) {
      // Modules are packed eight to a byte, lowest bit first: module 10 is bit 2 of byte 1. Here
      // each gets a byte of its own.
      rows.modules[static_cast<std::size_t>(r * rows.width + m)] =
          static_cast<std::uint8_t>((symbol->encoded_data[r][m >> 3] >> (m & 7)) & 1);
    }
  }
  return rows;
}

}  // namespace

ModuleRows EncodePdf417(const SymbolRequest& request) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = request.compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
  // The bytes are encoded as they are, with no character set conversion.
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = request.securityLevel;
  symbol->option_2 = request.columns;
  symbol->option_3 = request.rows;
  if (request.macroCount > 0) {
    symbol->structapp.index = request.macroIndex;
    symbol->structapp.count = request.macroCount;
    // A longer id is cut so that the last byte of the field is left untouched.
    std::strncpy(symbol->structapp.id, request.macroId.c_str(), sizeof symbol->structapp.id - 1);
  }
  const int status =
      ZBarcode_Encode(symbol.get(), request.data.data(), static_cast<int>(request.data.size()));
  // Warnings rank below ZINT_ERROR, so a symbol made with a warning is still returned. The
  // exception copies the message before the symbol is freed.
  if (status >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);
  return RowsOf(symbol.get());
}

ModuleRows EncodePdf417Segments(const std::vector<EciSegment>& segments, const MacroRequest& macro,
                                std::int32_t columns) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_PDF417;
  // The input is taken as UTF-8, which lets the encoder convert each segment to the set its ECI
  // names.
  symbol->input_mode = UNICODE_MODE;
  symbol->option_2 = columns;
  if (macro.count > 0) {
    symbol->structapp.index = macro.index;
    symbol->structapp.count = macro.count;
    std::strncpy(symbol->structapp.id, macro.fileId.c_str(), sizeof symbol->structapp.id - 1);
  }
  std::vector<std::string> sources;
  std::vector<zint_seg> segs;
  // zint_seg wants a mutable pointer, hence the copies. All are made before any address is taken,
  // since a growing vector moves its strings and would leave earlier pointers dangling.
  for (const EciSegment& segment : segments) sources.push_back(segment.utf8);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    segs.push_back(zint_seg{reinterpret_cast<unsigned char*>(sources[i].data()),
                            static_cast<int>(sources[i].size()), segments[i].eci});
  }
  const int status = ZBarcode_Encode_Segs(symbol.get(), segs.data(), static_cast<int>(segs.size()));
  if (status >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);
  return RowsOf(symbol.get());
}

// With 2 pixels a module and a margin of 20, a symbol 137 modules wide gives a raster 314 pixels
// wide.
Raster DrawSymbol(const ModuleRows& symbol, const DrawRequest& request) {
  Raster raster;
  raster.width = symbol.width * request.moduleWidth + 2 * request.margin;
  raster.height = symbol.rows * request.rowHeight + 2 * request.margin;
  raster.stride = static_cast<std::int32_t>(StrideForWidth(raster.width));
  // All white at the start, margins included, so the loops below write dark modules only.
  raster.pixels.assign(static_cast<std::size_t>(raster.stride * raster.height), 255);
  for (std::int32_t py = 0; py < symbol.rows * request.rowHeight; ++py) {
    const std::int32_t row = py / request.rowHeight;
    // Bottom-up storage: picture row py from the top is raster row height - 1 - (margin + py).
    const std::int32_t y = raster.height - 1 - (request.margin + py);
    for (std::int32_t px = 0; px < symbol.width * request.moduleWidth; ++px) {
      if (!symbol.Dark(row, px / request.moduleWidth)) continue;
      std::uint8_t* p = raster.pixels.data() + y * raster.stride + 3 * (request.margin + px);
      p[0] = p[1] = p[2] = 0;
    }
  }
  return raster;
}

Raster SolidRaster(std::int32_t width, std::int32_t height, std::uint8_t blue, std::uint8_t green,
                   std::uint8_t red) {
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.stride = static_cast<std::int32_t>(StrideForWidth(width));
  raster.pixels.assign(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height),
                       0);
  // Row order does not matter with a single colour. Bytes past the last pixel of a row keep the
  // zero they were assigned.
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride + 3 * x);
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
  return raster;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The size is multiplied in 64 bits, as stride times height can pass the 32-bit range. An empty
// raster still asks for one byte, and the copy is skipped because its data pointer may be null.
ImageBuffer OwnedImageBuffer(const Raster& raster) {
  const std::int64_t size = static_cast<std::int64_t>(raster.stride) * raster.height;
  ImageBuffer buffer{AllocatePixels(size > 0 ? size : 1), raster.width, raster.stride,
                     raster.height, 1};
  if (size > 0) std::memcpy(buffer.pixels, raster.pixels.data(), static_cast<std::size_t>(size));
  return buffer;
}

}  // namespace kelvaro::testing
