// The "document" member of a symbol in the terminal tool's --json output.
#pragma once

#include <optional>
#include <string>

#include "kelvaro/document.h"

namespace kelvaro::cli {

// The document as a JSON object, or null; with `mask` its personal fields show "*".
std::string DocumentJson(const std::optional<Document>& document, bool mask);

}  // namespace kelvaro::cli
