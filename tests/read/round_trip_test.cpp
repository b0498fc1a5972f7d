// Round trips through libzint symbols, framed and thresholded as the driver's first attempt
// does: the matrix read must be the one the encoder drew. The reader stages are also run on
// their own from corners set where the locator puts them, so that a reader fault shows apart
// from a locator one.
#include <gtest/gtest.h>

#include <string>

#include "recognizer/pass/recognition_pass.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"
#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

using testing::DrawRequest;
using testing::ModuleRows;

struct RoundTripCase {
  std::int32_t columns;
  std::int32_t securityLevel;
  std::int32_t moduleWidth;
  std::int32_t rowHeightModules;
  std::int32_t payload;  // bytes
};

struct DrawnSymbol {
  ModuleRows symbol;
  DrawRequest draw;
};

DrawnSymbol Encode(const RoundTripCase& c) {
  const std::string words = "Kelvaro reads PDF417 symbols 0123456789 row by row; ";
  std::string text;
  while (static_cast<std::int32_t>(text.size()) < c.payload) text += words;
  text.resize(static_cast<std::size_t>(c.payload));
  return {testing::EncodePdf417(
              testing::SymbolRequest{testing::Bytes(text), c.columns, c.securityLevel}),
          DrawRequest{c.moduleWidth, c.moduleWidth * c.rowHeightModules, 20}};
}

::testing::Message Describe(const DrawnSymbol& s) {
  return ::testing::Message() << "columns " << s.symbol.columns << " rows " << s.symbol.rows
                              << " level " << s.symbol.securityLevel << ", " << s.draw.moduleWidth
                              << " px a module, rows " << s.draw.rowHeight / s.draw.moduleWidth
                              << " modules high";
}

void ExpectDrawnMatrix(const PDF417& object, const ModuleRows& symbol) {
  EXPECT_EQ(object.matrix.rowCount, symbol.rows);
  EXPECT_EQ(object.matrix.columnCount, symbol.columns);
  EXPECT_EQ(object.matrix.ecLevel, symbol.securityLevel);
  EXPECT_EQ(testing::MatrixCells(object.matrix, symbol.rows, symbol.columns + 2),
            testing::DrawnCodewords(symbol));
}

// Not in the tables, because the pass cannot read them (both follow from the reading rules):
// - one pixel a module: the column cut looks at the sample one step before each boundary,
//   which is the last bar of every codeword whose final space is one module wide; such columns
//   and the ones after them are not cut, so rows lose their majority and cells go unread or
//   land in the wrong row (see CutScanLine.ColumnsCutByTheirRunCounts);
// - symbols more than about 1390 pixels high: at a row step of 20 the 100 candidates fill up
//   after 50 scan rows, and the sides are pushed at most 399 pixels past the last candidate, so
//   the top rows are never reached.
TEST(RecognitionPass, ReadsTheMatrixTheEncoderDrew) {
  for (const RoundTripCase& c : {
           RoundTripCase{1, 0, 2, 3, 40},
           RoundTripCase{1, 8, 2, 2, 10},
           RoundTripCase{2, 1, 3, 4, 60},
           RoundTripCase{3, 2, 4, 2, 80},
           RoundTripCase{4, 3, 2, 5, 120},
           RoundTripCase{5, 4, 3, 3, 100},
           RoundTripCase{6, 5, 4, 4, 90},
           RoundTripCase{8, 6, 2, 2, 300},
           RoundTripCase{10, 7, 3, 2, 150},
           RoundTripCase{12, 8, 2, 3, 200},
           RoundTripCase{15, 0, 4, 5, 250},
           RoundTripCase{18, 2, 2, 4, 400},
           RoundTripCase{20, 3, 3, 5, 120},
           RoundTripCase{24, 5, 2, 2, 500},
           RoundTripCase{27, 6, 4, 3, 350},
           RoundTripCase{30, 4, 2, 3, 700},
           RoundTripCase{30, 8, 3, 2, 100},
           RoundTripCase{30, 0, 4, 5, 60},
       }) {
    const DrawnSymbol s = Encode(c);
    SCOPED_TRACE(Describe(s));
    const std::int32_t height = s.symbol.rows * s.draw.rowHeight;
    ASSERT_GE(height, 40) << "too low for the row scan to see";
    ASSERT_LE(height, 1390) << "too high for the sides to be pushed to its ends";
    PDF417 object;
    testing::PlaceFramedPicture(object, testing::DrawSymbol(s.symbol, s.draw));
    ASSERT_EQ(RecognitionPass(object, 20, 15), PassStatus::kRead);
    ExpectDrawnMatrix(object, s.symbol);
  }
}

TEST(ReaderStages, ReadDrawnSymbolsFromTheirCorners) {
  for (const RoundTripCase& c :
       {RoundTripCase{1, 0, 2, 3, 30}, RoundTripCase{2, 2, 3, 2, 50}, RoundTripCase{5, 3, 2, 4, 60},
        RoundTripCase{10, 5, 2, 3, 60}, RoundTripCase{4, 8, 2, 5, 60},
        RoundTripCase{30, 4, 2, 3, 60}, RoundTripCase{7, 1, 4, 2, 60},
        RoundTripCase{16, 6, 3, 5, 60}, RoundTripCase{3, 7, 4, 4, 60}}) {
    const DrawnSymbol s = Encode(c);
    SCOPED_TRACE(Describe(s));
    PDF417 object;
    testing::PlaceFramedPicture(object, testing::DrawSymbol(s.symbol, s.draw));
    testing::SetDrawnCorners(object, s.symbol, s.draw);
    const EdgeLines lines = testing::EdgeLinesFromCorners(object);
    std::int32_t boundaryCount = 0;
    ASSERT_EQ(FindColumnBoundaries(object.Reader(), object.outline, lines, 15, object.columnEnds,
                                   boundaryCount),
              PassStatus::kRead);
    RowScan scan;
    ASSERT_EQ(ScanCodewordRows(object.Reader(), object.outline, object.columnEnds, lines,
                               boundaryCount, object.samples, object.matrix, scan),
              PassStatus::kRead);
    ASSERT_EQ(DeriveSymbolDimensions(object.matrix, scan), PassStatus::kRead);
    FillMissingCodewords(object.samples, object.matrix, scan.lineCount);
    ExpectDrawnMatrix(object, s.symbol);
  }
}

}  // namespace
}  // namespace kelvaro
