// Appends bounded by the result text limit: nothing grows past it, whatever the codewords ask for.
#include "decoder/decoded_text.h"

namespace kelvaro {

namespace {
constexpr auto kLimit = static_cast<std::size_t>(kMaxDecodedTextLength);
}  // namespace

void AppendTextCharacter(DecodedText& out, char character) {
  if (out.text.size() >= kLimit) {
    out.overflow = true;
    return;
  }
  out.text.push_back(character);
}

void AppendText(DecodedText& out, std::string_view text) {
  for (const char character : text) AppendTextCharacter(out, character);
}

void AppendContent(DecodedText& out, std::uint8_t value) {
  if (out.content.size() >= kLimit) {
    out.overflow = true;
    return;
  }
  out.content.push_back(value);
}

}  // namespace kelvaro
