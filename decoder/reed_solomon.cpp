// Syndromes, the error-locator iteration, the Chien search and the Forney evaluation. Long
// sums are taken in value arithmetic or by the transform; the rest in the index arithmetic.
#include "decoder/reed_solomon.h"

#include <algorithm>
#include <array>

#include "decoder/gf929.h"
#include "decoder/gf929_transform.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kWorkSize = kMaxEcCount + 1;
using Work = std::array<std::int32_t, kWorkSize>;

std::int32_t& At(Work& table, std::int32_t i) {
  return table[static_cast<std::size_t>(i)];
}
std::int32_t At(const Work& table, std::int32_t i) {
  return table[static_cast<std::size_t>(i)];
}

std::int32_t Exp(std::int32_t index) {
  return gfExp[static_cast<std::size_t>(index)];
}
std::int32_t Log(std::int32_t value) {
  return gfLog[static_cast<std::size_t>(value)];
}
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return (a + b) % kGfPrime;
}
std::int32_t Subtract(std::int32_t a, std::int32_t b) {
  return (a + kGfPrime - b) % kGfPrime;
}

constexpr auto kPrime = static_cast<std::uint32_t>(kGfPrime);
// Below these sizes term-by-term work costs less than the transform's fixed 60 000 products.
constexpr std::int64_t kTransformSyndromeTerms = 12000;
constexpr std::int32_t kTransformChienDegree = 24;

std::uint32_t Value(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}
std::uint32_t Inverse(std::uint32_t v) {
  return Value(Exp((kGfZeroMark - Log(static_cast<std::int32_t>(v))) % kGfZeroMark));
}

// S1 .. Sk as values; true when any of them is not zero. Sj is c read as a polynomial at 3^j,
// and 3^928 = 1, so positions and syndromes both repeat every 928.
bool ComputeSyndromes(std::span<const std::int32_t> c, std::int32_t n, std::int32_t k,
                      Work& syndromes) {
  std::fill_n(syndromes.begin(), k + 1, 0);
  if (static_cast<std::int64_t>(n) * k >= kTransformSyndromeTerms) {
    GfSpectrum coefficients{};
    std::size_t exponent = 0;
    for (std::int32_t p = 1; p <= n; ++p) {
      exponent = exponent + 1 == coefficients.size() ? 0 : exponent + 1;
      coefficients[exponent] = static_cast<std::uint16_t>(
          (coefficients[exponent] + Value(c[static_cast<std::size_t>(n - p)])) % kPrime);
    }
    GfSpectrum values{};
    EvaluateAtAllPowers(coefficients, values);
    bool anyNonZero = false;
    for (std::int32_t j = 1; j <= k; ++j) {
      At(syndromes, j) =
          static_cast<std::int32_t>(values[static_cast<std::size_t>(j % kGfZeroMark)]);
      anyNonZero = anyNonZero || At(syndromes, j) != 0;
    }
    return anyNonZero;
  }
  for (std::int32_t p = 1; p <= n; ++p) {
    const std::int32_t logValue = Log(c[static_cast<std::size_t>(n - p)]);
    if (logValue == kGfZeroMark) continue;
    // Stepping the exponent by p keeps p·j reduced without a multiplication per term.
    const std::int32_t step = p % kGfZeroMark;
    std::int32_t exponent = logValue;
    for (std::int32_t j = 1; j <= k; ++j) {
      exponent += step;
      if (exponent >= kGfZeroMark) exponent -= kGfZeroMark;
      At(syndromes, j) += Exp(exponent);
    }
  }
  bool anyNonZero = false;
  for (std::int32_t j = 1; j <= k; ++j) {
    At(syndromes, j) %= kGfPrime;
    anyNonZero = anyNonZero || At(syndromes, j) != 0;
  }
  return anyNonZero;
}

// Λ as values, from the syndromes as values. Every non-zero discrepancy replaces B by the old Λ
// over Δ; B moves up a place only at a zero discrepancy, and only b0 .. b(k-1) are ever used.
// B is kept as the old Λ, its divisor and its shift, so that neither replacing nor shifting it
// touches a coefficient, and every loop stops at the degrees the polynomials can have. The loops
// run in whole blocks of 16-bit coefficients, zero past the degree, so that they vectorize.
constexpr std::size_t kBlock = 8;
using Coefficient = std::uint16_t;
using Coefficients = std::array<Coefficient, kWorkSize + kBlock>;
using Block = std::array<Coefficient, kBlock>;

Coefficient Narrow(std::uint32_t v) {
  return static_cast<Coefficient>(v);
}

// b · w mod 929 for b, w < 929, with wShoup = floor(w · 2^16 / 929): the quotient estimate is
// short by at most one, so the remainder, exact in 16 bits, is below 2 · 929.
Coefficient MultiplyMod(Coefficient b, Coefficient w, Coefficient wShoup) {
  const auto q = Narrow((std::uint32_t{b} * wShoup) >> 16);
  const auto r = Narrow(std::uint32_t{b} * w - std::uint32_t{q} * kPrime);
  return r >= kPrime ? Narrow(r - kPrime) : r;
}

void IterateErrorLocator(const Work& s, std::int32_t k, Work& lambda) {
  const auto top = static_cast<std::size_t>(k);
  // The discrepancy of step r is the sum over i of (-1)^(i+1) λi S(r-i), and
  // (-1)^i = (-1)^r (-1)^(r-i): with (-1)^m Sm stored backwards from `base`, it is a plain
  // product of Λ with reversed[base - r ...], and entries past base are zero for i >= r.
  std::array<Coefficient, 2 * kWorkSize + 3 * kBlock> reversed;
  const std::size_t base = top + kBlock;
  std::fill_n(reversed.begin() + static_cast<std::ptrdiff_t>(base), top + 2 * kBlock,
              Coefficient{0});
  for (std::size_t m = 1; m <= top; ++m) {
    const std::uint32_t v = Value(s[m]);
    reversed[base - m] = Narrow(m % 2 == 0 ? v : (kPrime - v) % kPrime);
  }
  std::array<Coefficients, 3> store;
  for (Coefficients& polynomial : store) {
    std::fill_n(polynomial.begin(), top + 1 + kBlock, Coefficient{0});
  }
  Coefficients* current = &store[0];
  Coefficients* previous = &store[1];
  Coefficients* next = &store[2];
  (*current)[0] = 1;
  (*previous)[0] = 1;
  std::size_t degree = 0;
  std::size_t previousDegree = 0;
  std::size_t nextExtent = 0;
  std::size_t shift = 0;
  std::uint32_t previousDelta = 1;

  for (std::size_t r = 1; r <= top; ++r) {
    // Products below 929² and at most 2048 of them: the sums stay below 2^32.
    const Coefficients& lambdaNow = *current;
    const std::size_t last = std::min(r - 1, degree);
    std::array<std::uint32_t, kBlock> sums{};
    for (std::size_t i = 0; i <= last; i += kBlock) {
      Block x;
      Block y;
      for (std::size_t u = 0; u < kBlock; ++u) {
        x[u] = lambdaNow[i + u];
        y[u] = reversed[base - r + i + u];
      }
      for (std::size_t u = 0; u < kBlock; ++u) sums[u] += std::uint32_t{x[u]} * y[u];
    }
    std::uint32_t sum = 0;
    for (const std::uint32_t part : sums) sum += part;
    std::uint32_t delta = sum % kPrime;
    if (r % 2 == 0) delta = (kPrime - delta) % kPrime;
    if (delta == 0) {
      ++shift;
      continue;
    }
    // T = Λ + Δ / Δ' · x^(shift + 1) · Λ', up to x^k.
    const auto factor = Narrow(delta * Inverse(previousDelta) % kPrime);
    const auto factorShoup = Narrow((std::uint32_t{factor} << 16) / kPrime);
    const std::size_t from = shift + 1;
    const std::size_t end = std::min(top, std::max(degree, from + previousDegree));
    const std::size_t high = std::min(end, from + previousDegree);
    Coefficients& t = *next;
    const Coefficients& b = *previous;
    std::copy_n(lambdaNow.begin(), end + 1, t.begin());
    // Past `high` the block reads zeros of Λ', or, past x^k, writes what is cleared below.
    for (std::size_t j = from; j <= high; j += kBlock) {
      Block x;
      Block y;
      for (std::size_t u = 0; u < kBlock; ++u) {
        x[u] = lambdaNow[j + u];
        y[u] = b[j - from + u];
      }
      for (std::size_t u = 0; u < kBlock; ++u) {
        const auto sumMod = Narrow(x[u] + MultiplyMod(y[u], factor, factorShoup));
        t[j + u] = sumMod >= kPrime ? Narrow(sumMod - kPrime) : sumMod;
      }
    }
    std::fill(t.begin() + static_cast<std::ptrdiff_t>(end) + 1,
              t.begin() + static_cast<std::ptrdiff_t>(std::max(nextExtent, end + kBlock)) + 1,
              Coefficient{0});
    nextExtent = previousDegree;
    previousDegree = degree;
    previousDelta = delta;
    shift = 0;
    std::size_t newDegree = end;
    while (newDegree > 0 && t[newDegree] == 0) --newDegree;
    degree = newDegree;
    Coefficients* freed = previous;
    previous = current;
    current = next;
    next = freed;
  }
  std::fill_n(lambda.begin(), k + 1, 0);
  for (std::size_t i = 0; i <= degree; ++i) lambda[i] = (*current)[i];
}

struct Roots {
  Work root{};
  Work location{};
  std::int32_t count = 0;
};

// Λ in index form, degree L. i = 929 is the element of i = 1 again; a root there is recorded a
// second time, with a location outside the sequence. A count that the elements left cannot bring
// to L is refused by the caller whatever they hold, so the search ends there.
void ChienSearch(const Work& lambda, std::int32_t degree, Roots& roots) {
  roots.count = 0;
  if (degree >= kTransformChienDegree) {
    // Q at 3^i is (-1)^j λj summed over j, with λ0 = 1.
    GfSpectrum coefficients{};
    coefficients[0] = 1;
    for (std::int32_t j = 1; j <= degree; ++j) {
      if (At(lambda, j) == kGfZeroMark) continue;
      const std::uint32_t v = Value(Exp(At(lambda, j)));
      std::uint16_t& coefficient = coefficients[static_cast<std::size_t>(j % kGfZeroMark)];
      coefficient =
          static_cast<std::uint16_t>((coefficient + (j % 2 == 0 ? v : kPrime - v)) % kPrime);
    }
    GfSpectrum q{};
    EvaluateAtAllPowers(coefficients, q);
    for (std::int32_t i = 1; i <= kGfPrime && roots.count < degree; ++i) {
      if (q[static_cast<std::size_t>(i % kGfZeroMark)] != 0) continue;
      At(roots.root, roots.count) = i;
      At(roots.location, roots.count) = kGfZeroMark - i;
      ++roots.count;
    }
    return;
  }
  // Registers below 928 and j below kTransformChienDegree: one subtraction reduces either sum.
  std::array<std::int32_t, kTransformChienDegree> registers{};
  for (std::int32_t j = 1; j <= degree; ++j) registers[static_cast<std::size_t>(j)] = At(lambda, j);
  // From i on, 929 - i + 1 elements are left, so `degree` roots stay within reach while
  // i <= 930 + count - degree; every root found moves that bound on by one.
  std::int32_t last = kGfPrime + 1 - degree;
  for (std::int32_t i = 1; i <= last && roots.count < degree; ++i) {
    std::int32_t q = 1;
    for (std::int32_t j = degree; j >= 1; --j) {
      std::int32_t& rho = registers[static_cast<std::size_t>(j)];
      if (rho == kGfZeroMark) continue;
      rho += j;
      if (rho >= kGfZeroMark) rho -= kGfZeroMark;
      q += j % 2 == 0 ? Exp(rho) : kGfPrime - Exp(rho);
      if (q >= kGfPrime) q -= kGfPrime;
    }
    if (q == 0) {
      At(roots.root, roots.count) = i;
      At(roots.location, roots.count) = kGfZeroMark - i;
      ++roots.count;
      ++last;
    }
  }
}

// Ω in index form from the syndromes and Λ (both index form); returns its degree DΩ.
std::int32_t ComputeEvaluator(const Work& s, const Work& lambda, std::int32_t k,
                              std::int32_t degree, Work& omega) {
  std::int32_t evaluatorDegree = 0;
  for (std::int32_t i = 0; i < k; ++i) {
    std::int32_t sum = 0;
    for (std::int32_t j = std::min(i, degree); j >= 0; --j) {
      const std::int32_t syndrome = At(s, i + 1 - j);
      if (syndrome == kGfZeroMark || At(lambda, j) == kGfZeroMark) continue;
      const std::int32_t term = Exp((syndrome + At(lambda, j)) % kGfZeroMark);
      sum = j % 2 == 0 ? Add(sum, term) : Subtract(sum, term);
    }
    At(omega, i) = Log(sum);
    if (At(omega, i) != kGfZeroMark) evaluatorDegree = i;
  }
  At(omega, k) = kGfZeroMark;
  return evaluatorDegree;
}

struct Change {
  Work position{};
  Work received{};
  std::int32_t count = 0;
};

void ApplyErrorValues(const Work& omega, std::int32_t evaluatorDegree, const Roots& roots,
                      std::span<std::int32_t> c, std::int32_t n, Change& changes) {
  changes.count = 0;
  for (std::int32_t r = roots.count - 1; r >= 0; --r) {
    const std::int32_t root = At(roots.root, r);
    const std::int32_t location = At(roots.location, r);
    std::int32_t numerator = 0;
    for (std::int32_t i = evaluatorDegree; i >= 0; --i) {
      if (At(omega, i) == kGfZeroMark) continue;
      numerator = Add(numerator, Exp(((i + 1) * root + At(omega, i)) % kGfZeroMark));
    }
    // A factor 0 (a root recorded twice) has the zero mark as its index and so leaves D as it is.
    std::int32_t denominator = 1;
    for (std::int32_t other = 0; other < roots.count; ++other) {
      if (other == r) continue;
      const std::int32_t factor =
          (kGfPrime + 1 - Exp((kGfZeroMark - At(roots.root, other) + root) % kGfZeroMark)) %
          kGfPrime;
      denominator = Exp((Log(denominator) + Log(factor)) % kGfZeroMark);
    }
    const std::int32_t value = Exp((Log(numerator) + kGfZeroMark - Log(denominator)) % kGfZeroMark);
    if (numerator == 0 || location < 1 || location > n) continue;
    std::int32_t& codeword = c[static_cast<std::size_t>(n - location)];
    At(changes.position, changes.count) = n - location;
    At(changes.received, changes.count) = codeword;
    ++changes.count;
    codeword = Subtract(codeword, value);
  }
}

}  // namespace

std::int32_t CorrectCodewords(std::span<std::int32_t> c, std::int32_t n, std::int32_t ecCount) {
  if (n < 0 || static_cast<std::size_t>(n) > c.size() || ecCount > kMaxEcCount) return -1;
  const std::span<std::int32_t> sequence = c.first(static_cast<std::size_t>(n));
  if (std::any_of(sequence.begin(), sequence.end(),
                  [](std::int32_t v) { return v < 0 || v > kGfPrime; })) {
    return -1;
  }
  if (ecCount <= 0) return 0;
  const std::int32_t k = ecCount;

  Work s{};
  if (!ComputeSyndromes(sequence, n, k, s)) return 0;
  // Two error-correction codewords can only detect: any correction would pass its own check.
  if (k == 2) return -1;

  Work lambda{};
  IterateErrorLocator(s, k, lambda);
  for (std::int32_t j = 1; j <= k; ++j) At(s, j) = Log(At(s, j));
  std::int32_t degree = 0;
  for (std::int32_t i = 0; i <= k; ++i) {
    At(lambda, i) = Log(At(lambda, i));
    if (At(lambda, i) != kGfZeroMark) degree = i;
  }
  if (degree == 0) return -1;

  Roots roots;
  ChienSearch(lambda, degree, roots);
  if (roots.count != degree) return -1;

  Work omega{};
  const std::int32_t evaluatorDegree = ComputeEvaluator(s, lambda, k, degree, omega);
  Change changes;
  ApplyErrorValues(omega, evaluatorDegree, roots, sequence, n, changes);

  // A root outside the sequence or a zero error value leaves errors behind; only a sequence that
  // now checks clean counts as corrected.
  if (ComputeSyndromes(sequence, n, k, s)) {
    for (std::int32_t i = changes.count - 1; i >= 0; --i) {
      sequence[static_cast<std::size_t>(At(changes.position, i))] = At(changes.received, i);
    }
    return -1;
  }
  return degree;
}

}  // namespace kelvaro
