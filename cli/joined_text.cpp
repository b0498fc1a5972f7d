// The whole payload is converted at once, so that a character cut between two segments is read
// whole.
#include "cli/joined_text.h"

#include "kelvaro/payload_text.h"

namespace kelvaro::cli {

std::optional<std::string> JoinedText(const JoinedFile& file) {
  if (!file.failure.empty() || !file.ecis) return std::nullopt;
  return PayloadAsUtf8(file.payload, *file.ecis);
}

}  // namespace kelvaro::cli
