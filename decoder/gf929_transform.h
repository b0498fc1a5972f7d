// The values of a polynomial over GF(929) at all 928 powers of 3 at once: a transform of length
// 928 = 32 · 29 in two stages, about 60 products per value where term by term takes one a term.
#pragma once

#include <array>
#include <cstdint>

#include "decoder/gf929.h"

namespace kelvaro {

// Indexed by an exponent modulo 928: coefficients of x^t, or values at 3^m. Entries below 929,
// in 16 bits so that the products vectorize as 16 × 16 → 32 bits.
using GfSpectrum = std::array<std::uint16_t, kGfZeroMark>;

namespace gf929_transform_detail {

// t = 29·t1 + t2 and m = m1 + 32·m2, so that 3^(t·m) = 3^(29·t1·m1) · 3^(t2·m1) · 3^(32·t2·m2).
inline constexpr std::size_t kInner = 32;
inline constexpr std::size_t kOuter = 29;

struct Tables {
  std::array<std::array<std::uint16_t, kInner>, kInner> inner{};    // [t1][m1]: 3^(29·t1·m1)
  std::array<std::array<std::uint16_t, kInner>, kOuter> twiddle{};  // [t2][m1]: 3^(t2·m1)
  std::array<std::array<std::uint16_t, kOuter>, kOuter> outer{};    // [m2][t2]: 3^(32·t2·m2)
};

constexpr std::uint16_t PowerOf3(std::size_t exponent) {
  return static_cast<std::uint16_t>(gfExp[exponent % static_cast<std::size_t>(kGfZeroMark)]);
}

constexpr Tables MakeTables() {
  Tables tables;
  for (std::size_t a = 0; a < kInner; ++a) {
    for (std::size_t b = 0; b < kInner; ++b) tables.inner[a][b] = PowerOf3(kOuter * a * b);
  }
  for (std::size_t a = 0; a < kOuter; ++a) {
    for (std::size_t b = 0; b < kInner; ++b) tables.twiddle[a][b] = PowerOf3(a * b);
    for (std::size_t b = 0; b < kOuter; ++b) tables.outer[a][b] = PowerOf3(kInner * a * b);
  }
  return tables;
}

inline constexpr Tables kTables = MakeTables();

}  // namespace gf929_transform_detail

// values[m] = the sum over t of coefficients[t] · 3^(t·m), for m = 0 .. 927. Sums of up to 32
// products below 929² stay below 2^32, so each value is reduced once per stage.
inline void EvaluateAtAllPowers(const GfSpectrum& coefficients, GfSpectrum& values) {
  using namespace gf929_transform_detail;
  constexpr auto kPrime = static_cast<std::uint32_t>(kGfPrime);
  std::array<std::array<std::uint16_t, kInner>, kOuter> partial{};
  for (std::size_t t2 = 0; t2 < kOuter; ++t2) {
    std::array<std::uint32_t, kInner> sum{};
    for (std::size_t t1 = 0; t1 < kInner; ++t1) {
      const std::uint16_t coefficient = coefficients[kOuter * t1 + t2];
      if (coefficient == 0) continue;
      for (std::size_t m1 = 0; m1 < kInner; ++m1) {
        sum[m1] += std::uint32_t{coefficient} * kTables.inner[t1][m1];
      }
    }
    for (std::size_t m1 = 0; m1 < kInner; ++m1) {
      partial[t2][m1] =
          static_cast<std::uint16_t>(sum[m1] % kPrime * kTables.twiddle[t2][m1] % kPrime);
    }
  }
  for (std::size_t m2 = 0; m2 < kOuter; ++m2) {
    std::array<std::uint32_t, kInner> sum{};
    for (std::size_t t2 = 0; t2 < kOuter; ++t2) {
      const std::uint16_t factor = kTables.outer[m2][t2];
      for (std::size_t m1 = 0; m1 < kInner; ++m1) {
        sum[m1] += std::uint32_t{factor} * partial[t2][m1];
      }
    }
    for (std::size_t m1 = 0; m1 < kInner; ++m1) {
      values[m1 + kInner * m2] = static_cast<std::uint16_t>(sum[m1] % kPrime);
    }
  }
}

}  // namespace kelvaro
