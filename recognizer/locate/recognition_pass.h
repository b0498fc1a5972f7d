// One recognition attempt of the recognizer object at its current threshold: locate the symbol,
// then read its codeword matrix. 0 means the matrix and its dimensions are ready for decoding.
#pragma once

#include <cstdint>

#include "recognizer/locate/outline.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

std::int32_t RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

// The pass's argument checks: a row step within half the picture, 1 to 50 sample lines, and a
// picture with pixel memory and rows at least as long as its width. A pass refuses others with 1.
bool PassArgumentsValid(const PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

// The reader half of a pass on a located outline: column grid, scan, dimensions and repair.
// 0, or the pass status 5 to 13.
std::int32_t ReadOutline(PDF417& object, const EdgeLines& lines, std::int32_t sampleLineCount);

}  // namespace kelvaro
