// The recognition pass: its stages in order, each of which may end it with a status.
#include "recognizer/pass/recognition_pass.h"

#include "recognizer/image/binarize.h"
#include "recognizer/locate/outline.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"

namespace kelvaro {

// Integer halves make the limits: rowStep 5 needs a picture at least 10 pixels high and wide, and
// one under 2 pixels either way is refused at any step, since its half is 0.
bool PassArgumentsValid(const PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  const ImageBuffer& image = object.image;
  if (rowStep < 1 || rowStep > image.height / 2 || rowStep > image.width / 2 ||
      sampleLineCount < 1 || sampleLineCount > kMaxSampleLineCount) {
    return false;
  }
  // A record without pixel memory or with rows shorter than its width cannot be read safely.
  return image.pixels != nullptr && image.stride / 3 >= image.width;
}

PassStatus RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  if (!PassArgumentsValid(object, rowStep, sampleLineCount)) return PassStatus::kBadArguments;

  // Binarizing comes first because the locator reads its runs from the source this call returns;
  // the runs land in the object's table, which later stages overwrite.
  const RunReader reader{Binarize(object.image, object.grey, object.threshold, object.stop),
                         object.runs, object.stop};
  EdgeLines lines;
  const PassStatus status =
      LocateOutline(reader, object.candidateTable, object.outline, rowStep, lines);
  if (status != PassStatus::kRead) return status;
  return ReadOutline(object, lines, sampleLineCount);
}

// Expects the outline fitted and the raster binarized. The reader is built anew from the object's
// current threshold, so that must still be the one the outline was located at.
PassStatus ReadOutline(PDF417& object, const EdgeLines& lines, std::int32_t sampleLineCount) {
  const RunReader reader = object.Reader();
  std::int32_t boundaryCount = 0;
  PassStatus status = FindColumnBoundaries(reader, object.outline, lines, sampleLineCount,
                                           object.columnEnds, boundaryCount);
  if (status != PassStatus::kRead) return status;
  RowScan scan;
  status = ScanCodewordRows(reader, object.outline, object.columnEnds, lines, boundaryCount,
                            object.samples, object.matrix, scan);
  if (status != PassStatus::kRead) return status;
  // The dimensions are set before the repair, as in the one-sided pass.
  if (status = DeriveSymbolDimensions(object.matrix, scan); status != PassStatus::kRead) {
    return status;
  }
  // The samples outlive a pass, so the scan's line count goes along with them. No status is taken
  // here: kRead does not promise that every gap was filled.
  FillMissingCodewords(object.samples, object.matrix, scan.lineCount);
  return PassStatus::kRead;
}

}  // namespace kelvaro
