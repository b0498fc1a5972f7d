// Test pictures from the zint encoder, used as a black box: a PDF417 symbol's module rows, and a
// raster drawn from them at a chosen module width and row height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/image/raster.h"

namespace kelvaro::testing {

struct SymbolRequest {
  std::vector<std::uint8_t> data;
  std::int32_t columns = 0;         // 1..30; 0 lets the encoder choose
  std::int32_t securityLevel = -1;  // 0..8; -1 lets the encoder choose
  std::int32_t rows = 0;            // 3..90; 0 lets the encoder choose
  bool compact = false;  // the compact form: no right indicator, a one-module bar for the stop
  // Macro PDF417: segment `macroIndex` (1-based) of `macroCount` of file `macroId`; none when 0.
  std::int32_t macroIndex = 0;
  std::int32_t macroCount = 0;
  std::string macroId{};
};

// The encoded symbol: one entry per symbol row, `width` modules each, 1 = dark.
struct ModuleRows {
  std::int32_t rows = 0;
  std::int32_t width = 0;
  std::int32_t columns = 0;        // data columns the encoder chose
  std::int32_t securityLevel = 0;  // error-correction level the encoder chose
  std::vector<std::uint8_t> modules;
  bool Dark(std::int32_t row, std::int32_t module) const {
    return modules[static_cast<std::size_t>(row * width + module)] != 0;
  }
};

// Throws std::runtime_error with the encoder's message when it refuses the request.
ModuleRows EncodePdf417(const SymbolRequest& request);

// One run of data in its own character set: UTF-8 text that the encoder converts to the set of
// `eci` (0: the default set, no designator written).
struct EciSegment {
  std::string utf8;
  std::int32_t eci = 0;
};

// A Macro PDF417 segment: 1-based index of `count`, and a file id of digits.
struct MacroRequest {
  std::int32_t index = 0;
  std::int32_t count = 0;
  std::string fileId;
};

// Text segments, each with its ECI, optionally as one segment of a Macro PDF417 file.
ModuleRows EncodePdf417Segments(const std::vector<EciSegment>& segments,
                                const MacroRequest& macro = {}, std::int32_t columns = 0);

struct DrawRequest {
  std::int32_t moduleWidth = 2;  // pixels per module
  std::int32_t rowHeight = 6;    // pixels per symbol row
  std::int32_t margin = 20;      // white pixels around the symbol
};

// The symbol drawn black on white, top symbol row at the top of the picture.
Raster DrawSymbol(const ModuleRows& symbol, const DrawRequest& request);

// A raster of `width` × `height` filled with one grey value (or colour in blue, green, red).
Raster SolidRaster(std::int32_t width, std::int32_t height, std::uint8_t blue, std::uint8_t green,
                   std::uint8_t red);

std::vector<std::uint8_t> Bytes(const std::string& text);

// A copy of `raster` in new pixel memory that the returned record owns, as the driver's export.
ImageBuffer OwnedImageBuffer(const Raster& raster);

}  // namespace kelvaro::testing
