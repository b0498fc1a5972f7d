// Picture placement, drawn corners and drawn codewords for the reader tests.
#include "tests/support/read_fixtures.h"

#include <algorithm>

#include "recognizer/image/binarize.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/read/codeword_patterns.h"

namespace kelvaro::testing {

namespace {
constexpr std::int32_t kBorder = 10;  // AddWhiteBorder's frame
constexpr std::int32_t kModulesPerCodeword = 17;
}  // namespace

void PlaceFramedPicture(PDF417& object, const Raster& raster) {
  ReleaseImageBuffer(object.image);
  object.image = AddWhiteBorder(OwnedImageBuffer(raster));
  SetThreshold(object, static_cast<std::uint8_t>(EstimateBrightness(object.image)));
}

void PlaceBinarizedPicture(PDF417& object, const Raster& raster) {
  ReleaseImageBuffer(object.image);
  object.image = OwnedImageBuffer(raster);
  SetThreshold(object, 128);
  Binarize(object.image, object.grey, object.threshold, object.stop);
}

Raster StripedRaster(const std::vector<std::int32_t>& runs, std::int32_t height) {
  std::vector<bool> dark;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    dark.insert(dark.end(), static_cast<std::size_t>(runs[i]), i % 2 == 1);
  }
  Raster raster;
  raster.width = static_cast<std::int32_t>(dark.size());
  raster.height = height;
  raster.stride = static_cast<std::int32_t>(StrideForWidth(raster.width));
  raster.pixels.assign(static_cast<std::size_t>(raster.stride * height), 255);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < dark.size(); ++x) {
      if (!dark[x]) continue;
      std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride) + 3 * x;
      p[0] = p[1] = p[2] = 0;
    }
  }
  return raster;
}

void SetDrawnCorners(PDF417& object, const ModuleRows& symbol, const DrawRequest& draw) {
  Binarize(object.image, object.grey, object.threshold, object.stop);
  const std::int32_t left = kBorder + draw.margin;
  const std::int32_t startLast = left + kModulesPerCodeword * draw.moduleWidth - 1;
  const std::int32_t stopFirst = left + (symbol.width - 18) * draw.moduleWidth;
  // DrawSymbol stores the top symbol row last (bottom-up raster): end B has the larger y.
  const std::int32_t top = object.image.height - 1 - kBorder - draw.margin;
  const std::int32_t bottom = top - symbol.rows * draw.rowHeight + 1;
  object.outline.edgePoints.fill(PixelPoint{-1, -1});
  object.outline.edgePoints[1] = {startLast, top};
  object.outline.edgePoints[3] = {startLast, bottom};
  object.outline.edgePoints[4] = {stopFirst, top};
  object.outline.edgePoints[6] = {stopFirst, bottom};
}

EdgeLines EdgeLinesFromCorners(const PDF417& object) {
  const auto through = [&object](std::size_t a, std::size_t b) {
    const PixelPoint& p = object.outline.edgePoints[a];
    const PixelPoint& q = object.outline.edgePoints[b];
    return LineThroughPoints(p.x, p.y, q.x, q.y);
  };
  return EdgeLines{through(1, 3), through(4, 6), through(1, 4), through(3, 6)};
}

std::vector<std::int32_t> DrawnCodewords(const ModuleRows& symbol) {
  const std::int32_t slots = symbol.columns + 2;
  std::vector<std::int32_t> codewords;
  for (std::int32_t r = 0; r < symbol.rows; ++r) {
    for (std::int32_t k = 0; k < slots; ++k) {
      // Slot k covers the 17 modules after the start pattern and the k codewords before it.
      const std::int32_t first = kModulesPerCodeword * (k + 1);
      CodewordPattern widths{};
      std::size_t element = 0;
      for (std::int32_t m = first; m < first + kModulesPerCodeword; ++m) {
        if (m > first && symbol.Dark(r, m) != symbol.Dark(r, m - 1)) ++element;
        if (element < widths.size()) ++widths[element];
      }
      const bool eightElements = element == widths.size() - 1 && symbol.Dark(r, first);
      // Looked up in the table itself, independently of the classification under test.
      const CodewordPatternTable& table = CodewordPatterns[static_cast<std::size_t>(r % 3)];
      const auto found = std::find(table.begin(), table.end(), widths);
      codewords.push_back(eightElements && found != table.end()
                              ? static_cast<std::int32_t>(found - table.begin())
                              : -1);
    }
  }
  return codewords;
}

std::vector<std::int32_t> MatrixCells(const CodewordMatrix& matrix, std::int32_t rows,
                                      std::int32_t slots) {
  std::vector<std::int32_t> cells;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t k = 0; k < slots; ++k) cells.push_back(matrix.Cell(r, k));
  }
  return cells;
}

}  // namespace kelvaro::testing
