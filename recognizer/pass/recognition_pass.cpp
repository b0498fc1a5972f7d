// The recognition pass: its stages in order, each of which may end it with a status.
#include "recognizer/pass/recognition_pass.h"

#include "recognizer/locate/outline.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"

namespace kelvaro {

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

  EdgeLines lines;
  const PassStatus status = LocateOutline(object, rowStep, lines);
  if (status != PassStatus::kRead) return status;
  return ReadOutlineStages(object, lines, sampleLineCount);
}

PassStatus ReadOutlineStages(PDF417& object, const EdgeLines& lines, std::int32_t sampleLineCount) {
  std::int32_t boundaryCount = 0;
  PassStatus status = FindColumnBoundaries(object, lines, sampleLineCount, boundaryCount);
  if (status != PassStatus::kRead) return status;
  RowScan scan;
  if (status = ScanCodewordRows(object, lines, boundaryCount, scan); status != PassStatus::kRead) {
    return status;
  }
  if (status = DeriveSymbolDimensions(object, scan); status != PassStatus::kRead) return status;
  FillMissingCodewords(object, scan.lineCount);
  return PassStatus::kRead;
}

std::int32_t ReadOutline(PDF417& object, const EdgeLines& lines, std::int32_t sampleLineCount) {
  return PassCode(ReadOutlineStages(object, lines, sampleLineCount));
}

}  // namespace kelvaro
