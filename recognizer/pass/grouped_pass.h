// A pass for pictures whose texture outnumbers a symbol's start and stop patterns: candidates
// from a larger table grouped by symbol, each group fitted and read alone.
#pragma once

#include <cstdint>

#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

// On the object's image as a pass has just binarized it at its threshold (or on its grey plane):
// kRead when a group was read (its matrix ready for decoding, as after RecognitionPass), otherwise
// the status of the last group tried, or kNoCandidates when no group was found. The object's
// candidate limit is the design's again on return.
PassStatus GroupedCandidatesPass(PDF417& object, std::int32_t rowStep,
                                 std::int32_t sampleLineCount);

}  // namespace kelvaro
