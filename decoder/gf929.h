// Power and logarithm tables of GF(929) to the base 3, the field of the codewords' error
// correction; in index form the value 0 is written as the zero mark.
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro {

inline constexpr std::int32_t kGfTableSize = 1024;
inline constexpr std::int32_t kGfPrime = 929;
// The index of the value 0, which has no logarithm; ordinary indices are added modulo this.
inline constexpr std::int32_t kGfZeroMark = 928;

using GfTable = std::array<std::int32_t, kGfTableSize>;

// Fills both tables; every call writes the same values.
void BuildGfTables();

// Read-only views of the tables; all zero until the first BuildGfTables.
extern const GfTable& gfExp;
extern const GfTable& gfLog;

}  // namespace kelvaro
