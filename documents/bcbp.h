// Boarding passes (IATA BCBP, format M): the mandatory items of the pass and of every leg, the
// conditional items their hexadecimal sizes announce, and the security data after the last leg.
#pragma once

#include <optional>
#include <string_view>

#include "kelvaro/document.h"

namespace kelvaro::documents {

// Nothing unless the payload has the shape of a pass's first leg.
std::optional<Document> ReadBoardingPass(std::string_view payload);

}  // namespace kelvaro::documents
