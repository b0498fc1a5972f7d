// The one conversion from floating point to integer used by the recognition logic.
// Truncates toward zero through 64 bits and keeps the low 32; NaN, infinities and values beyond
// the 64-bit range give 0 instead of undefined behaviour.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kelvaro {

constexpr std::int32_t TruncateToInt32(double v) {
#if defined(__x86_64__)
  // The 64-bit conversion instruction gives 0x8000000000000000 for NaN and values out of range,
  // whose low 32 bits are the 0 of the test below: the same result without the branches.
  if (!std::is_constant_evaluated()) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(_mm_cvttsd_si64(_mm_set_sd(v)))));
  }
#endif
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
  const auto wide = static_cast<std::int64_t>(v);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace kelvaro
