// Pictures for the reader tests: zint symbols framed and thresholded as the driver does, their
// corners where the locator would put them, and the codewords the encoder drew.
#pragma once

#include <cstdint>
#include <vector>

#include "recognizer/image/raster.h"
#include "recognizer/locate/outline.h"
#include "recognizer/pass/pdf417.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro::testing {

// Copies `raster` into the object's image, frames it with the driver's white border and sets
// the driver's first threshold.
void PlaceFramedPicture(PDF417& object, const Raster& raster);

// Binarizes the object's image and sets the four inner corners of a symbol drawn upright by
// DrawSymbol, in the framed raster: the start pattern's last and the stop pattern's first pixels
// in the top (end B) and bottom (end A) pixel rows.
void SetDrawnCorners(PDF417& object, const ModuleRows& symbol, const DrawRequest& draw);

// The four edge lines through the inner corners in `edgePoints`.
EdgeLines EdgeLinesFromCorners(const PDF417& object);

// The codewords the encoder drew, rows × (columns + 2) slots: left indicator, data, right
// indicator; -1 where a codeword's modules match no pattern of the row's cluster.
std::vector<std::int32_t> DrawnCodewords(const ModuleRows& symbol);

// A raster `height` rows high whose columns follow `runs` from the left: alternating light and
// dark widths in pixels, starting light. Every row is the same.
Raster StripedRaster(const std::vector<std::int32_t>& runs, std::int32_t height);

// Places `raster` unframed and binarized in the object, for pictures drawn pixel-exact.
void PlaceBinarizedPicture(PDF417& object, const Raster& raster);

// The matrix cells in the same layout, for `rows` × `slots`.
std::vector<std::int32_t> MatrixCells(const CodewordMatrix& matrix, std::int32_t rows,
                                      std::int32_t slots);

}  // namespace kelvaro::testing
