// The payload as UTF-8 text: each stretch between ECI marks read in the character set its
// designator names, the stretch before the first mark in the default set ISO 8859-1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decoder/decoded_symbol.h"

namespace kelvaro {

// The character set of a payload without ECI marks (ECI 3).
inline constexpr std::int32_t kDefaultEci = 3;

// Text compaction, byte and numeric content alike are converted: whether byte content is text
// is for the caller to judge. Nothing when a designator names a set not supported here (or not
// a character set, such as 899 binary), when a UTF-8 stretch (26) is not valid UTF-8, or when a
// byte is not defined in its set (ASCII, 27, stops at 0x7F).
// Supported: 0 and 2 cp437; 1 and 3 ISO 8859-1; 4..18 ISO 8859-2..-16 (no 8859-12); 21, 22, 23,
// 24 Windows-1250, -1251, -1252, -1256; 26 UTF-8; 27 ASCII.
std::optional<std::string> ContentAsUtf8(const DecodedSymbol& symbol);

// One stretch of bytes in the set of `designator`, as above.
std::optional<std::string> BytesAsUtf8(std::span<const std::uint8_t> bytes,
                                       std::int32_t designator);

}  // namespace kelvaro
