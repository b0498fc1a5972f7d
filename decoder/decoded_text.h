// The result text and the decoded content of one decoding in progress, which the block decoders
// append to; each decoding has its own, so decodings on several threads never meet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/decoded_symbol.h"

namespace kelvaro {

// The result text holds at most this many characters.
inline constexpr std::int32_t kMaxDecodedTextLength = 4999;

struct DecodedText {
  std::string text;                   // the entries with their block markers
  std::vector<std::uint8_t> content;  // characters, byte values and digits, without markers
  std::vector<DecodedBlock> blocks;   // the content again, one record per block
  bool overflow = false;              // an append did not fit: the text is incomplete
  bool numericError = false;          // a numeric group was not a valid number
};

// Appends to the result text; what does not fit is dropped and raises the overflow flag.
void AppendText(DecodedText& out, std::string_view text);
void AppendTextCharacter(DecodedText& out, char character);

// Appends one byte of the decoded content (a character, a byte value or a digit). Every content
// byte shows as at least one character of the text, so the same limit bounds it.
void AppendContent(DecodedText& out, std::uint8_t value);

}  // namespace kelvaro
