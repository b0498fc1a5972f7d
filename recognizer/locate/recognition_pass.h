// One recognition attempt of the recognizer object at its current threshold: locate the symbol,
// then read its codeword matrix. 0 means the matrix and its dimensions are ready for decoding.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

std::int32_t RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

}  // namespace kelvaro
