// The decodings that fill a DecodedSymbol, on the decoder's present entry: the result text and
// content it keeps, the blocks taken back from the text, and the text in the default set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decoder/decoded_symbol.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// The decoder entry's result (negative: not decoded, `symbol` untouched).
std::int32_t DecodeIntoSymbol(const PDF417& object, DecodedSymbol& symbol);

// A flat sequence with 2^(ecLevel + 1) error-correction codewords at its end; -1 when it does
// not correct or its length descriptor does not match, -2 when it does not decode.
std::int32_t DecodeIntoSymbol(std::span<const std::int32_t> codewords, std::int32_t ecLevel,
                              DecodedSymbol& symbol);

// The content as UTF-8 in its character set: ISO 8859-1 while no ECI is recorded, otherwise
// unknown.
std::optional<std::string> SymbolTextAsUtf8(const DecodedSymbol& symbol);

}  // namespace kelvaro
