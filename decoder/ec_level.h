// The error-correction levels a symbol can declare: level L carries 2^(L+1) check codewords,
// and no level above 8 exists.
#pragma once

#include <cstdint>

namespace kelvaro {

inline constexpr std::int32_t kMaxEcLevel = 8;

}  // namespace kelvaro
