// The recognition pass: its stages in order, each of which may end it with a status.
#include "recognizer/locate/recognition_pass.h"

#include "recognizer/locate/outline.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"

namespace kelvaro {

std::int32_t RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  const ImageBuffer& image = object.image;
  if (rowStep < 1 || rowStep > image.height / 2 || rowStep > image.width / 2 ||
      sampleLineCount < 1 || sampleLineCount > kMaxSampleLineCount) {
    return 1;
  }
  // A record without pixel memory or with rows shorter than its width cannot be read safely.
  if (image.pixels == nullptr || image.stride / 3 < image.width) return 1;

  EdgeLines lines;
  std::int32_t status = LocateOutline(object, rowStep, lines);
  if (status != 0) return status;

  std::int32_t boundaryCount = 0;
  if (status = FindColumnBoundaries(object, lines, sampleLineCount, boundaryCount); status != 0) {
    return status;
  }
  RowScan scan;
  if (status = ScanCodewordRows(object, lines, boundaryCount, scan); status != 0) return status;
  if (status = DeriveSymbolDimensions(object, scan); status != 0) return status;
  FillMissingCodewords(object, scan.lineCount);
  return 0;
}

}  // namespace kelvaro
