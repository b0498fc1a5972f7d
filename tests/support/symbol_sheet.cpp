// Drawing several symbols and pasting them onto one raster band by band.
#include "tests/support/symbol_sheet.h"

#include <algorithm>
#include <utility>

namespace kelvaro::testing {

namespace {

// Copies `part` into `into` with its top left pixel at (left, top) counted from the top; both
// are stored bottom row first.
void Paste(Picture& into, const Picture& part, std::int32_t left, std::int32_t top) {
  for (std::int32_t py = 0; py < part.height; ++py) {
    const std::int32_t y = into.height - 1 - (top + py);
    const std::uint8_t* from =
        part.pixels.data() + static_cast<std::size_t>((part.height - 1 - py) * part.stride);
    std::uint8_t* to = into.pixels.data() + static_cast<std::size_t>(y * into.stride + 3 * left);
    std::copy(from, from + 3 * part.width, to);
  }
}

Picture DrawCut(const SheetSymbol& s) {
  const ModuleRows symbol = EncodePdf417(s.request);
  Picture raster = DrawSymbol(symbol, s.draw);
  const std::int32_t from = std::clamp(
      s.draw.margin + (symbol.width - s.modulesCut) * s.draw.moduleWidth, 0, raster.width);
  const std::int32_t to =
      std::clamp(s.draw.margin + s.modulesCutLeft * s.draw.moduleWidth, 0, raster.width);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    const auto row = raster.pixels.begin() + static_cast<std::ptrdiff_t>(y) * raster.stride;
    std::fill(row + 3 * from, row + 3 * raster.width, 255);
    std::fill(row, row + 3 * to, 255);
  }
  return raster;
}

}  // namespace

Picture DrawSheet(const std::vector<SheetSymbol>& symbols, const SheetLayout& layout) {
  std::vector<Picture> drawn;
  for (const SheetSymbol& s : symbols) drawn.push_back(DrawCut(s));
  const auto across = static_cast<std::size_t>(std::max(layout.across, 1));
  std::int32_t width = 0, height = 0, bandTop = 0, bandHeight = 0, x = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (i % across == 0) {
      bandTop += bandHeight + (i == 0 ? 0 : layout.gap);
      bandHeight = 0;
      x = layout.stagger * static_cast<std::int32_t>(i / across);
    }
    places.emplace_back(x, bandTop);
    x += drawn[i].width + layout.gap;
    width = std::max(width, x - layout.gap);
    bandHeight = std::max(bandHeight, drawn[i].height);
    height = std::max(height, bandTop + bandHeight);
  }
  Picture sheet = SolidRaster(width + 2 * layout.margin, height + 2 * layout.margin, 255, 255, 255);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    Paste(sheet, drawn[i], places[i].first + layout.margin, places[i].second + layout.margin);
  }
  return sheet;
}

}  // namespace kelvaro::testing
