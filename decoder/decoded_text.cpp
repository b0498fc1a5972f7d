// Fixed buffers for the result text and the content: nothing is allocated and nothing is written
// past them, whatever the codewords ask for.
#include "decoder/decoded_text.h"

#include <array>

namespace kelvaro {

namespace {

struct DecodedTextState {
  std::array<char, kMaxDecodedTextLength + 1> text{};
  std::int32_t textLength = 0;
  // Every content byte shows as at least one character of the text, so the text bounds it.
  std::array<std::uint8_t, kMaxDecodedTextLength> content{};
  std::int32_t contentLength = 0;
  bool overflow = false;
  bool numericError = false;
};

DecodedTextState state;

}  // namespace

void ResetDecodedText() {
  state.text[0] = '\0';
  state.textLength = 0;
  state.contentLength = 0;
  state.overflow = false;
  state.numericError = false;
}

void AppendTextCharacter(char character) {
  if (state.textLength >= kMaxDecodedTextLength) {
    state.overflow = true;
    return;
  }
  state.text[static_cast<std::size_t>(state.textLength++)] = character;
  state.text[static_cast<std::size_t>(state.textLength)] = '\0';
}

void AppendText(std::string_view text) {
  for (const char character : text) AppendTextCharacter(character);
}

void AppendContent(std::uint8_t value) {
  if (state.contentLength >= kMaxDecodedTextLength) {
    state.overflow = true;
    return;
  }
  state.content[static_cast<std::size_t>(state.contentLength++)] = value;
}

bool DecodedTextOverflowed() {
  return state.overflow;
}

void SetNumericError() {
  state.numericError = true;
}
bool NumericError() {
  return state.numericError;
}

std::string_view DecodedText() {
  return std::string_view(state.text.data(), static_cast<std::size_t>(state.textLength));
}

std::span<const std::uint8_t> DecodedBytes() {
  return std::span<const std::uint8_t>(state.content.data(),
                                       static_cast<std::size_t>(state.contentLength));
}

}  // namespace kelvaro
