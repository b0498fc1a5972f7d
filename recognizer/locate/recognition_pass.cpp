// The recognition pass: its stages in order, each of which may end it with a status.
#include "recognizer/locate/recognition_pass.h"

#include "recognizer/locate/binarize.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/codeword_repair.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/symbol_dimensions.h"

namespace kelvaro {

namespace {

bool SideFitted(const PDF417& object, std::size_t base) {
  for (std::size_t i = base; i < base + 4; ++i) {
    if (object.edgePoints[i].x == -1) return false;
  }
  return true;
}

}  // namespace

std::int32_t RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  const ImageBuffer& image = object.image;
  if (rowStep < 1 || rowStep > image.height / 2 || rowStep > image.width / 2 ||
      sampleLineCount < 1 || sampleLineCount > kMaxSampleLineCount) {
    return 1;
  }
  // A record without pixel memory or with rows shorter than its width cannot be read safely.
  if (image.pixels == nullptr || image.stride / 3 < image.width) return 1;

  Binarize(object);
  const CandidateCounts counts = CollectCandidates(object, rowStep);
  if (counts.nStart < 2 || counts.nStop < 2) return 2;

  for (PixelPoint& point : object.edgePoints) point.x = -1;
  RealPoint intersection{0.0, 0.0};
  FitPatternSide(object, kStartKind, counts.nStart, rowStep, intersection);
  if (!SideFitted(object, 0)) return 3;
  FitPatternSide(object, kStopKind, counts.nStop, rowStep, intersection);
  if (!SideFitted(object, 4)) return 4;
  const EdgeLines lines = BuildEdgeLines(object);

  std::int32_t status = 0;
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
