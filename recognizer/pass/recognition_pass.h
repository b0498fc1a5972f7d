// One recognition attempt of the recognizer object at its current threshold: locate the symbol,
// then read its codeword matrix. kRead means the matrix and its dimensions are ready for decoding.
#pragma once

#include <cstdint>

#include "recognizer/locate/outline.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

PassStatus RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

// The pass's argument checks: a row step within half the picture, 1 to 50 sample lines, and a
// picture with pixel memory and rows at least as long as its width. A pass refuses others with
// kBadArguments.
bool PassArgumentsValid(const PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

// The reader half of a pass on a located outline: column grid, scan, dimensions and repair.
// kRead, or a status from kNoColumns to kBadColumnCount.
PassStatus ReadOutline(PDF417& object, const EdgeLines& lines, std::int32_t sampleLineCount);

}  // namespace kelvaro
