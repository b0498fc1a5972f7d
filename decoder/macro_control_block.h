// The Macro PDF417 control block that follows the data of each segment of a multi-symbol file:
// segment index, file id, the optional fields and the last-segment terminator.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/decoded_symbol.h"

namespace kelvaro {

inline constexpr std::int32_t kMacroMarker = 928;
inline constexpr std::int32_t kMacroOptionalField = 923;
inline constexpr std::int32_t kMacroTerminator = 922;

// Parses the codewords after the marker 928 up to the end of the data, the file id both as its
// codewords and as their digits. False, with `fields`
// partly filled, when they are not a control block: a segment index that is not two codewords
// of five digits, a mode codeword in the file id, an unknown field designator, a numeric field
// that is not a number, or anything after the terminator.
bool ParseMacroControlBlock(std::span<const std::int32_t> block, MacroFields& fields);

}  // namespace kelvaro
