// Errors-and-erasures decoding: syndromes, Berlekamp–Massey started from the erasure locator,
// a Chien search over the sequence's own positions and Forney's formula, in plain modular
// arithmetic with all working storage in the call.
#include "decoder/erasure_correction.h"

#include <algorithm>
#include <array>

namespace kelvaro {

namespace {

constexpr std::uint32_t kPrime = 929;
constexpr std::size_t kOrder = 928;  // of 3, a primitive element
constexpr std::size_t kMaxN = static_cast<std::size_t>(kMaxErasureSequence);

constexpr std::uint32_t Mul(std::uint32_t a, std::uint32_t b) {
  return a * b % kPrime;
}
constexpr std::uint32_t Sub(std::uint32_t a, std::uint32_t b) {
  return (a + kPrime - b) % kPrime;
}

constexpr std::array<std::uint32_t, kOrder> kPowersOf3 = [] {
  std::array<std::uint32_t, kOrder> table{};
  std::uint32_t value = 1;
  for (std::uint32_t& entry : table) {
    entry = value;
    value = Mul(value, 3);
  }
  return table;
}();

// a^927 = a^-1 by Fermat; the entry for 0 is never used.
constexpr std::array<std::uint32_t, kPrime> kInverses = [] {
  std::array<std::uint32_t, kPrime> table{};
  for (std::uint32_t a = 1; a < kPrime; ++a) {
    std::uint32_t result = 1;
    std::uint32_t base = a;
    for (std::uint32_t e = kPrime - 2; e != 0; e >>= 1) {
      if ((e & 1) != 0) result = Mul(result, base);
      base = Mul(base, base);
    }
    table[a] = result;
  }
  return table;
}();
static_assert(Mul(kInverses[3], 3) == 1 && Mul(kInverses[928], 928) == 1);

constexpr std::uint32_t Power3(std::size_t exponent) {
  return kPowersOf3[exponent % kOrder];
}

// Polynomials hold their coefficients from x^0 up; one entry more than the largest degree,
// which is at most k <= 927.
using Poly = std::array<std::uint32_t, kMaxN + 1>;
using Sequence = std::array<std::uint32_t, kMaxN>;

// S_j = r(3^j) for j = 1..k, kept in s[j - 1]; the Horner steps of all j run side by side,
// four codewords a step: s·x^4 + a·x^3 + b·x^2 + c·x + d stays below 2^32 before reducing.
bool ComputeSyndromes(const Sequence& r, std::size_t n, std::size_t k, Poly& s) {
  std::array<Poly, 4> x{};  // x[m][j] = 3^((j + 1)(m + 1))
  for (std::size_t j = 0; j < k; ++j) {
    x[0][j] = Power3(j + 1);
    for (std::size_t m = 1; m < 4; ++m) x[m][j] = Mul(x[m - 1][j], x[0][j]);
    s[j] = 0;
  }
  const std::size_t head = n % 4;
  for (std::size_t i = 0; i < head; ++i) {
    for (std::size_t j = 0; j < k; ++j) s[j] = (s[j] * x[0][j] + r[i]) % kPrime;
  }
  for (std::size_t i = head; i < n; i += 4) {
    const std::uint32_t a = r[i];
    const std::uint32_t b = r[i + 1];
    const std::uint32_t c = r[i + 2];
    const std::uint32_t d = r[i + 3];
    for (std::size_t j = 0; j < k; ++j) {
      s[j] = (s[j] * x[3][j] + a * x[2][j] + b * x[1][j] + c * x[0][j] + d) % kPrime;
    }
  }
  return std::any_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k),
                     [](std::uint32_t v) { return v != 0; });
}

// x·B, whose degree bound grows by one.
void ShiftUp(Poly& b, std::size_t& degreeB) {
  ++degreeB;
  std::copy_backward(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(degreeB),
                     b.begin() + static_cast<std::ptrdiff_t>(degreeB + 1));
  b[0] = 0;
}

// Λ(x) = Γ(x)·σ(x): Γ has a root at 3^-p for each erased position p, and the iteration over the
// remaining k − e syndromes adds the error locator σ. Returns the register length L.
std::size_t IterateLocator(const Poly& s, std::size_t k, std::span<const std::size_t> erased,
                           Poly& lambda) {
  std::size_t degree = 0;  // an upper bound on deg Λ
  lambda.fill(0);
  lambda[0] = 1;
  for (const std::size_t p : erased) {
    const std::uint32_t x = Power3(p);
    ++degree;
    for (std::size_t j = degree; j >= 1; --j) lambda[j] = Sub(lambda[j], Mul(x, lambda[j - 1]));
  }
  const std::size_t e = erased.size();
  Poly b = lambda;
  std::size_t degreeB = degree;
  std::size_t length = e;
  Poly saved{};
  for (std::size_t r = e + 1; r <= k; ++r) {
    // Δ = Σ Λ_j S_(r−j); each product is below 929², so 929 of them fit in 32 bits.
    std::uint32_t delta = 0;
    const std::size_t top = std::min(degree, r - 1);
    for (std::size_t j = 0; j <= top; ++j) delta += lambda[j] * s[r - j - 1];
    delta %= kPrime;
    if (delta == 0) {
      ShiftUp(b, degreeB);
      continue;
    }
    // Λ − Δ·x·B; B becomes the old Λ over Δ when the register grows, else x·B.
    const bool grows = 2 * length <= r - 1 + e;
    if (grows) {
      const std::uint32_t inverse = kInverses[delta];
      for (std::size_t j = 0; j <= degree; ++j) saved[j] = Mul(lambda[j], inverse);
    }
    for (std::size_t j = 0; j <= degreeB; ++j) {
      lambda[j + 1] = Sub(lambda[j + 1], Mul(delta, b[j]));
    }
    const std::size_t degreeNext = std::max(degree, degreeB + 1);
    if (grows) {
      std::copy_n(saved.begin(), degree + 1, b.begin());
      std::fill(b.begin() + static_cast<std::ptrdiff_t>(degree + 1),
                b.begin() + static_cast<std::ptrdiff_t>(std::max(degree, degreeB) + 1), 0u);
      degreeB = degree;
      length = r + e - length;
    } else {
      ShiftUp(b, degreeB);
    }
    degree = degreeNext;
  }
  return length;
}

// The positions p in 0..n−1 with Λ(3^-p) = 0; the register of Λ_j steps by 3^-j per position.
std::size_t FindRoots(const Poly& lambda, std::size_t degree, std::size_t n,
                      std::array<std::size_t, kMaxN>& roots) {
  Poly registers{};
  Poly steps{};
  for (std::size_t j = 0; j <= degree; ++j) {
    registers[j] = lambda[j];
    steps[j] = Power3(kOrder - j % kOrder);
  }
  std::size_t count = 0;
  for (std::size_t p = 0; p < n; ++p) {
    std::uint32_t sum = 0;  // at most 928 terms below 929
    for (std::size_t j = 0; j <= degree; ++j) {
      sum += registers[j];
      registers[j] = Mul(registers[j], steps[j]);
    }
    if (sum % kPrime == 0) {
      if (count == degree) return degree + 1;  // more roots than the degree allows: not Λ
      roots[count++] = p;
    }
  }
  return count;
}

}  // namespace

ErasureCorrection CorrectErrorsAndErasures(std::span<std::int32_t> c,
                                           std::span<const std::int32_t> erasurePositions,
                                           std::int32_t ecCount, std::int32_t margin) {
  ErasureCorrection result;
  if (ecCount < 1 || margin < 0 || c.size() > kMaxN ||
      c.size() <= static_cast<std::size_t>(ecCount)) {
    return result;
  }
  const std::size_t n = c.size();
  const auto k = static_cast<std::size_t>(ecCount);

  std::array<bool, kMaxN> isErased{};
  std::array<std::size_t, kMaxN> erased{};  // as positions, exponents of x
  std::size_t e = 0;
  for (const std::int32_t index : erasurePositions) {
    if (index < 0 || static_cast<std::size_t>(index) >= n) return result;
    const auto i = static_cast<std::size_t>(index);
    if (isErased[i]) continue;
    isErased[i] = true;
    erased[e++] = n - 1 - i;
  }
  result.erasures = static_cast<std::int32_t>(e);

  Sequence r{};
  for (std::size_t i = 0; i < n; ++i) {
    if (isErased[i]) continue;
    if (c[i] < 0 || c[i] >= static_cast<std::int32_t>(kPrime)) {
      result.status = kErasureBadValue;
      return result;
    }
    r[i] = static_cast<std::uint32_t>(c[i]);
  }

  Poly s{};
  const bool damaged = ComputeSyndromes(r, n, k, s) || e > 0;
  if (!damaged) {
    result.status = kErasureCorrected;
    return result;
  }
  // Two check codewords only detect: a correction would leave nothing to prove it.
  if (k <= 2) {
    result.status = kErasureDetectOnly;
    return result;
  }
  const std::size_t bound =
      k > static_cast<std::size_t>(margin) ? k - static_cast<std::size_t>(margin) : 0;
  if (e > bound) {
    result.status = kErasureBeyondBound;
    return result;
  }

  Poly lambda{};
  const std::size_t length = IterateLocator(s, k, std::span(erased).first(e), lambda);
  result.errors = static_cast<std::int32_t>(length - e);
  if (2 * length - e > bound) {
    result.status = kErasureBeyondBound;
    return result;
  }
  std::size_t degree = k;
  while (degree > 0 && lambda[degree] == 0) --degree;
  std::array<std::size_t, kMaxN> roots{};
  result.status = kErasureNoLocator;
  if (degree != length || FindRoots(lambda, degree, n, roots) != degree) return result;

  // Ω = S·Λ mod x^L: Ω has degree below L when Λ is the locator, and the re-check below catches
  // a Λ that is not.
  Poly omega{};
  for (std::size_t i = 0; i < degree; ++i) {
    std::uint32_t sum = 0;
    for (std::size_t j = 0; j <= i; ++j) sum += lambda[j] * s[i - j];
    omega[i] = sum % kPrime;
  }
  // Λ'(x), the formal derivative; j < 929 keeps every factor j non-zero.
  Poly derivative{};
  for (std::size_t j = 1; j <= degree; ++j) {
    derivative[j - 1] = Mul(static_cast<std::uint32_t>(j), lambda[j]);
  }
  // Both evaluated at every root X^-1 at once, by Horner steps side by side.
  Poly inverseX{};
  Poly omegaAt{};
  Poly derivativeAt{};
  for (std::size_t l = 0; l < degree; ++l) inverseX[l] = Power3(kOrder - roots[l]);
  for (std::size_t i = degree; i-- > 0;) {
    for (std::size_t l = 0; l < degree; ++l) {
      omegaAt[l] = (omegaAt[l] * inverseX[l] + omega[i]) % kPrime;
      derivativeAt[l] = (derivativeAt[l] * inverseX[l] + derivative[i]) % kPrime;
    }
  }

  Sequence corrected = r;
  std::size_t erasedRoots = 0;
  for (std::size_t l = 0; l < degree; ++l) {
    const std::size_t i = n - 1 - roots[l];
    if (derivativeAt[l] == 0) return result;
    // Y = −Ω(X^-1) / Λ'(X^-1)
    const std::uint32_t value = Mul(Sub(0, omegaAt[l]), kInverses[derivativeAt[l]]);
    if (isErased[i]) {
      ++erasedRoots;
    } else if (value == 0) {
      return result;  // an error of value 0 is no error: Λ is not the locator
    }
    corrected[i] = Sub(corrected[i], value);
  }
  if (erasedRoots != e) return result;

  if (ComputeSyndromes(corrected, n, k, s)) {
    result.status = kErasureCheckFailed;
    return result;
  }
  for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<std::int32_t>(corrected[i]);
  result.status = kErasureCorrected;
  return result;
}

}  // namespace kelvaro
