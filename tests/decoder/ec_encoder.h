// A plain PDF417 error-correction encoder and syndrome check for tests and benchmarks, written
// apart from the decoder's table arithmetic so that the two can check each other.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro::testing {

inline constexpr std::int64_t kPrime = 929;

inline std::int64_t MulMod(std::int64_t a, std::int64_t b) {
  return a * b % kPrime;
}

inline std::int64_t PowerOf3(std::int64_t exponent) {
  std::int64_t result = 1;
  for (std::int64_t i = 0; i < exponent; ++i) result = MulMod(result, 3);
  return result;
}

// g(x) = (x - 3)(x - 3^2)...(x - 3^k), coefficients from x^k down to x^0.
inline std::vector<std::int64_t> GeneratorPolynomial(std::int32_t k) {
  std::vector<std::int64_t> g{1};
  for (std::int32_t i = 1; i <= k; ++i) {
    const std::int64_t root = PowerOf3(i);
    std::vector<std::int64_t> next(g.size() + 1, 0);
    for (std::size_t j = 0; j < g.size(); ++j) {
      next[j] = (next[j] + g[j]) % kPrime;
      next[j + 1] = (next[j + 1] + kPrime - MulMod(g[j], root)) % kPrime;
    }
    g = std::move(next);
  }
  return g;
}

// The data followed by its k check codewords: the negated remainder of data·x^k over g(x).
inline std::vector<std::int32_t> EncodeWithChecks(const std::vector<std::int32_t>& data,
                                                  std::int32_t k) {
  const std::vector<std::int64_t> g = GeneratorPolynomial(k);
  std::vector<std::int64_t> remainder(data.begin(), data.end());
  remainder.resize(data.size() + static_cast<std::size_t>(k), 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::int64_t factor = remainder[i];
    if (factor == 0) continue;
    for (std::size_t j = 0; j < g.size(); ++j) {
      remainder[i + j] = (remainder[i + j] + kPrime - MulMod(factor, g[j])) % kPrime;
    }
  }
  std::vector<std::int32_t> sequence = data;
  for (std::size_t i = data.size(); i < remainder.size(); ++i) {
    sequence.push_back(static_cast<std::int32_t>((kPrime - remainder[i]) % kPrime));
  }
  return sequence;
}

// True when c(3^j) = 0 for j = 1..k, c read as a polynomial with c[0] the highest coefficient.
inline bool HasZeroSyndromes(const std::vector<std::int32_t>& c, std::int32_t k) {
  for (std::int32_t j = 1; j <= k; ++j) {
    const std::int64_t x = PowerOf3(j);
    std::int64_t value = 0;
    for (const std::int32_t codeword : c) value = (MulMod(value, x) + codeword) % kPrime;
    if (value != 0) return false;
  }
  return true;
}

}  // namespace kelvaro::testing
