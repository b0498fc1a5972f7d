// The result text and the decoded content of the decoding in progress, which the block decoders
// append to; one module-wide instance, overwritten by each decoding.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvaro {

// The result text holds at most this many characters (plus its terminating zero).
inline constexpr std::int32_t kMaxDecodedTextLength = 4999;

// Empties the result text and the content and clears the overflow and numeric-error flags.
void ResetDecodedText();

// Appends to the result text; what does not fit is dropped and raises the overflow flag.
void AppendText(std::string_view text);
void AppendTextCharacter(char character);

// Appends one byte of the decoded content (a character, a byte value or a digit).
void AppendContent(std::uint8_t value);

// True when an append did not fit: the result text is then incomplete.
bool DecodedTextOverflowed();

// The numeric decoder's flag for a group that is not a valid number.
void SetNumericError();
bool NumericError();

// The zero-terminated result text without its zero, and the content so far.
std::string_view DecodedText();
std::span<const std::uint8_t> DecodedBytes();

}  // namespace kelvaro
