// The symbol's dimensions: rows from the scan's row counter, data columns from the column grid,
// the error-correction level from the first usable left row indicator of a cluster-3 row.
#include "recognizer/read/symbol_dimensions.h"

#include "decoder/ec_level.h"

namespace kelvaro {

namespace {
constexpr std::int32_t kMinRows = 3;
}  // namespace

PassStatus DeriveSymbolDimensions(CodewordMatrix& matrix, const RowScan& scan) {
  const std::int32_t lastRow = scan.rowCounter;
  // A counter that never moved leaves the row count at 0: one row cannot be told from none.
  if (lastRow < 0 || lastRow >= kMatrixRows) return PassStatus::kNoRows;
  const std::int32_t rows = lastRow > 0 ? lastRow + 1 : lastRow;
  if (rows < 1) return PassStatus::kNoRows;

  matrix.rowCount = rows;
  matrix.columnCount = scan.columnsPerLine - 2;
  matrix.ecLevel = -1;
  // Left indicator of a row r with r mod 3 = 1: 30·(r div 3) + 3·level + (rows − 1) mod 3.
  for (std::int32_t r = 1; r < matrix.rowCount && matrix.ecLevel == -1; r += 3) {
    matrix.ecLevel = (matrix.Cell(r, 0) - 30 * (r / 3) - (matrix.rowCount - 1) % 3) / 3;
  }

  if (matrix.ecLevel < 0 || matrix.ecLevel > kMaxEcLevel) return PassStatus::kBadEcLevel;
  if (matrix.rowCount < kMinRows || matrix.rowCount > kMatrixRows) return PassStatus::kBadRowCount;
  if (matrix.columnCount < 1 || matrix.columnCount > kMaxDataColumns)
    return PassStatus::kBadColumnCount;
  return PassStatus::kRead;
}

}  // namespace kelvaro
