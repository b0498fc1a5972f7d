// The codeword decoder's entry: flattens the codeword matrix, corrects it over GF(929) and turns
// its data codewords into the result text, block by block.
#pragma once

#include <cstdint>
#include <span>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// Negative on failure (resultText untouched); otherwise resultText holds the zero-terminated text.
std::int32_t DecodeCodewords(const PDF417& object, std::span<char> resultText);

// The content of the last successful decoding: text characters, byte values and numeric digits,
// in order, without block markers.
std::span<const std::uint8_t> DecodedContent();

}  // namespace kelvaro
