// The codeword decoder's entry: flattens the codeword matrix, corrects it over GF(929) and turns
// its data codewords into the result text, block by block.
#pragma once

#include <cstdint>
#include <span>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// Failure codes of the walk over the data codewords.
enum WalkResult : std::int32_t {
  kWalkDone = 0,
  kWalkNoCodewords = 1,
  kWalkZeroLength = 2,      // the length descriptor is 0
  kWalkPastEnd = 3,         // the length descriptor points past the sequence
  kWalkAfterBadNumber = 4,  // a data codeword follows a numeric group that is not a number
  kWalkTextTooLong = 5,     // the result text would pass its limit
};

// Negative on failure (resultText untouched): -1 when the codewords cannot be trusted to be
// corrected (or the matrix has more than 928 of them), -2 when the data do not decode into a text
// that fits. Otherwise the number of error locations found, and resultText holds the
// zero-terminated text.
std::int32_t DecodeCodewords(const PDF417& object, std::span<char> resultText);

// The content of the last successful decoding: text characters, byte values and numeric digits,
// in order, without block markers.
std::span<const std::uint8_t> DecodedContent();

// Walks a corrected sequence c[0 .. n-1] (c[0] the length descriptor) into the result text of
// decoded_text.h. Returns a WalkResult.
std::int32_t DecodeDataCodewords(std::span<const std::int32_t> sequence);

}  // namespace kelvaro
