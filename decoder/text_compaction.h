// Text compaction: each codeword carries two values 0..29, read in the sub-modes Alpha, Lower,
// Mixed and Punctuation with their latches and shifts.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/decoded_text.h"

namespace kelvaro {

enum class TextSubMode : std::uint8_t { kAlpha, kLower, kMixed, kPunctuation };

// Appends one "Text $$$...$$$\r\n" entry for the data codewords (0..899), starting latched in
// `startSubMode`. Returns the sub-mode latched at the end; a shift pending there is dropped.
TextSubMode DecodeTextBlock(std::span<const std::int32_t> codewords, DecodedText& out,
                            TextSubMode startSubMode = TextSubMode::kAlpha);

}  // namespace kelvaro
