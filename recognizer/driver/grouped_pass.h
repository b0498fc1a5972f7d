// A pass for pictures whose texture outnumbers a symbol's start and stop patterns: candidates
// from a larger table grouped by symbol, each group fitted and read alone.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// On the object's image as a pass has just binarized it at its threshold (or on its grey plane):
// 0 when a group was read (its matrix ready for decoding, as after RecognitionPass), otherwise
// the status of the last group tried, or 2 when no group was found. The object's candidate limit
// is the design's again on return.
std::int32_t GroupedCandidatesPass(PDF417& object, std::int32_t rowStep,
                                   std::int32_t sampleLineCount);

}  // namespace kelvaro
