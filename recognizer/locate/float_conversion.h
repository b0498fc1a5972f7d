// The one conversion from floating point to integer used by the recognition logic.
// Truncates toward zero through 64 bits and keeps the low 32; NaN, infinities and values beyond
// the 64-bit range give 0 instead of undefined behaviour.
#pragma once

#include <cstdint>

namespace kelvaro {

constexpr std::int32_t TruncateToInt32(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
  const auto wide = static_cast<std::int64_t>(v);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace kelvaro
