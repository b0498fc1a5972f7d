// Several symbols in one picture: the pattern candidates of a row scan grouped into one outline
// per symbol, and a pass that fits and reads the sides of one group only.
#pragma once

#include <cstdint>
#include <vector>

#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

// The candidates of one symbol, in the order of the candidate table: a column of start patterns
// and, when one was found at a steady distance to its right, the column of its stop patterns; or
// a column of stop patterns that no start column claimed.
struct SymbolRegion {
  std::vector<PatternCandidate> candidates;
  std::int32_t startCount = 0;
  std::int32_t stopCount = 0;
  // The raster rows the pattern's wide bar covers without a break (the start pattern's when
  // there is one): the symbol's ends.
  std::int32_t lowestRow = 0;
  std::int32_t highestRow = 0;
};

// Groups the candidates of `table` (after CollectCandidates at `rowStep` on `image` binarized;
// none for an image without pixel memory).
// A side's candidates follow one another on the scan rows at most two row steps apart, in a line,
// with the same pattern width, and with the pattern's wide first bar unbroken between them; a
// stop column belongs to the nearest start column on its left, no other start column between,
// at a distance that stays within a few pixels and spans 3 to 32 codewords. Regions come in
// reading order: top to bottom, and left to right among those beside each other. Columns of
// fewer than two candidates make no region.
std::vector<SymbolRegion> FindSymbolRegions(const CandidateTable& table, const ImageBuffer& image,
                                            std::int32_t rowStep);

// One attempt restricted to `region`, on the object's image (binarized here if it is not yet):
// the sides fitted from the region's candidates only, their ends kept within the region's rows;
// read as RecognitionPass does when both are fitted, and when that fails or a side is missing,
// from one side as RecognitionPassOneSided does: the status of the last reading tried.
PassStatus RecognitionPassInRegion(PDF417& object, const SymbolRegion& region, std::int32_t rowStep,
                                   std::int32_t sampleLineCount);

// The same on a raster already binarized at the object's threshold (or read through its grey
// plane), with arguments already checked: one region after another of one binarization.
PassStatus ReadSymbolRegion(PDF417& object, const SymbolRegion& region, std::int32_t rowStep,
                            std::int32_t sampleLineCount);

}  // namespace kelvaro
