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

namespace gf929_detail {

// Both tables in one pass over the powers of the primitive element 3; entries past 929 stay 0.
constexpr std::array<GfTable, 2> MakeTables() {
  std::array<GfTable, 2> tables{};
  GfTable& powers = tables[0];
  GfTable& logarithms = tables[1];
  std::int32_t a = 1;
  for (std::int32_t i = 0; i < kGfZeroMark; ++i) {
    powers[static_cast<std::size_t>(i)] = a;
    logarithms[static_cast<std::size_t>(a)] = i;
    a = (3 * a) % kGfPrime;
  }
  logarithms[0] = kGfZeroMark;
  powers[kGfZeroMark] = 1;
  // 929 is 0 in the field, so it reads as the zero mark too.
  logarithms[kGfPrime] = kGfZeroMark;
  return tables;
}

inline constexpr std::array<GfTable, 2> kTables = MakeTables();

}  // namespace gf929_detail

// gfExp[i] = 3^i for 0 <= i <= 927 and gfExp[928] = 1; gfLog[v] the exponent of v, with
// gfLog[0] = gfLog[929] = 928. Fixed at compile time, so any number of threads may read them.
inline constexpr const GfTable& gfExp = gf929_detail::kTables[0];
inline constexpr const GfTable& gfLog = gf929_detail::kTables[1];

}  // namespace kelvaro
