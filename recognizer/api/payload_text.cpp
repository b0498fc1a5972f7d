// The public conversion of a payload to text: the decoder's own, on the designators as a read
// hands them out.
#include "kelvaro/payload_text.h"

#include "decoder/character_set.h"

namespace kelvaro {

std::optional<std::string> PayloadAsUtf8(std::span<const std::uint8_t> payload,
                                         std::span<const EciDesignator> ecis) {
  DecodedSymbol symbol;
  symbol.payload.assign(payload.begin(), payload.end());
  for (const EciDesignator& mark : ecis) symbol.ecis.push_back({mark.designator, mark.position});
  return ContentAsUtf8(symbol);
}

}  // namespace kelvaro
