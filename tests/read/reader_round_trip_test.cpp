// The reader stages in order on symbols whose corners are set where the locator puts them, so
// that a fault of the reader shows apart from one of the locator.
#include <gtest/gtest.h>

#include <vector>

#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"
#include "tests/read/read_fixtures.h"

namespace kelvaro {
namespace {

using testing::DrawRequest;
using testing::ModuleRows;

TEST(ReaderStages, ReadDrawnSymbolsFromTheirCorners) {
  struct Case {
    std::int32_t columns;
    std::int32_t securityLevel;
    std::int32_t moduleWidth;
    std::int32_t rowHeightModules;
  };
  // One pixel a module is left out: see ScanLineCut.ClosingSampleOnTheLastBar.
  for (const Case& c :
       {Case{1, 0, 2, 3}, Case{2, 2, 3, 2}, Case{5, 3, 2, 4}, Case{10, 5, 2, 3}, Case{4, 8, 2, 5},
        Case{30, 4, 2, 3}, Case{7, 1, 4, 2}, Case{16, 6, 3, 5}, Case{3, 7, 4, 4}}) {
    const ModuleRows symbol = testing::EncodePdf417(testing::SymbolRequest{
        testing::Bytes("Kelvaro reads PDF417 symbols, row by row and column by column."), c.columns,
        c.securityLevel});
    const DrawRequest draw{c.moduleWidth, c.moduleWidth * c.rowHeightModules, 20};
    PDF417 object;
    testing::PlaceFramedPicture(object, testing::DrawSymbol(symbol, draw));
    testing::SetDrawnCorners(object, symbol, draw);
    const EdgeLines lines = testing::EdgeLinesFromCorners(object);
    SCOPED_TRACE(::testing::Message()
                 << "columns " << c.columns << " level " << c.securityLevel << " module "
                 << c.moduleWidth << " px, row height " << c.rowHeightModules);

    std::int32_t boundaryCount = 0;
    ASSERT_EQ(FindColumnBoundaries(object, lines, 15, boundaryCount), 0);
    RowScan scan;
    ASSERT_EQ(ScanCodewordRows(object, lines, boundaryCount, scan), 0);
    ASSERT_EQ(DeriveSymbolDimensions(object, scan), 0);
    FillMissingCodewords(object, scan.lineCount);
    EXPECT_EQ(object.rowCount, symbol.rows);
    EXPECT_EQ(object.columnCount, symbol.columns);
    EXPECT_EQ(object.ecLevel, symbol.securityLevel);
    EXPECT_EQ(testing::MatrixCells(object, symbol.rows, symbol.columns + 2),
              testing::DrawnCodewords(symbol));
  }
}

}  // namespace
}  // namespace kelvaro
