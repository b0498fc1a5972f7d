// A joined Macro PDF417 file's payload as UTF-8 text, read in the character sets its segments
// mark, as a single symbol's text is.
#pragma once

#include <optional>
#include <string>

#include "cli/macro_join.h"

namespace kelvaro::cli {

// None for a file that is not complete, whose sets are not known, or whose payload is not valid
// text in them.
std::optional<std::string> JoinedText(const JoinedFile& file);

}  // namespace kelvaro::cli
