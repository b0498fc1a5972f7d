// A payload as UTF-8 text from its bytes and ECI designators, for one put together from several
// symbols (a Macro PDF417 file's segments end to end), read as a single symbol's `text` is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kelvaro/export.h"
#include "kelvaro/read_result.h"

namespace kelvaro {

// The character set of the payload before its first designator: ISO 8859-1.
inline constexpr std::int32_t kDefaultEci = 3;

// Each stretch between designators in the set its designator names. None, never a replacement
// character, when a set is not known here or not a character set, when a stretch is not valid in
// its set, or when a designator lies past the payload or before an earlier one.
KELVARO_EXPORT std::optional<std::string> PayloadAsUtf8(std::span<const std::uint8_t> payload,
                                                        std::span<const EciDesignator> ecis);

}  // namespace kelvaro
