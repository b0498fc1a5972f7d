// The whole payload is converted at once, so that a character cut between two segments is read
// whole.
#include "cli/joined_text.h"

#include "decoder/character_set.h"

namespace kelvaro::cli {

std::optional<std::string> JoinedText(const JoinedFile& file) {
  if (!file.failure.empty() || !file.ecis) return std::nullopt;
  DecodedSymbol symbol;
  symbol.payload = file.payload;
  for (const EciDesignator& mark : *file.ecis) {
    symbol.ecis.push_back({mark.designator, mark.position});
  }
  return ContentAsUtf8(symbol);
}

}  // namespace kelvaro::cli
