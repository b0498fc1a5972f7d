// The correction before its faster arithmetic, line for line: the syndromes, the error-locator
// iteration, the Chien search and the Forney evaluation in the index arithmetic of the tables.
#include "tests/decoder/reed_solomon_reference.h"

#include "decoder/reed_solomon.h"

#include <algorithm>
#include <array>

#include "decoder/gf929.h"

namespace kelvaro::testing {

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

// S1 .. Sk as values; true when any of them is not zero.
bool ComputeSyndromes(std::span<const std::int32_t> c, std::int32_t n, std::int32_t k,
                      Work& syndromes) {
  std::fill_n(syndromes.begin(), k + 1, 0);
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

// Λ as values. Every non-zero discrepancy replaces B by the old Λ over Δ; B moves up a place
// only at a zero discrepancy. The signs below belong to this form of the iteration.
void IterateErrorLocator(const Work& s, std::int32_t k, Work& lambda) {
  Work b{};
  Work t{};
  std::fill_n(lambda.begin(), k + 1, 0);
  lambda[0] = 1;
  for (std::int32_t i = 0; i <= k; ++i) At(b, i) = Log(At(lambda, i));

  for (std::int32_t r = 1; r <= k; ++r) {
    std::int32_t delta = 0;
    for (std::int32_t i = 0; i < r; ++i) {
      const std::int32_t syndrome = At(s, r - i);
      if (At(lambda, i) == 0 || syndrome == kGfZeroMark) continue;
      const std::int32_t term = Exp((Log(At(lambda, i)) + syndrome) % kGfZeroMark);
      delta = i % 2 == 1 ? Add(delta, term) : Subtract(delta, term);
    }
    if (delta == 0) {
      for (std::int32_t i = k - 1; i >= 0; --i) At(b, i + 1) = At(b, i);
      b[0] = kGfZeroMark;
      continue;
    }
    const std::int32_t deltaIndex = Log(delta);
    t[0] = lambda[0];
    for (std::int32_t i = 0; i < k; ++i) {
      At(t, i + 1) = At(b, i) == kGfZeroMark
                         ? At(lambda, i + 1)
                         : Add(At(lambda, i + 1), Exp((At(b, i) + deltaIndex) % kGfZeroMark));
    }
    for (std::int32_t i = 0; i <= k; ++i) {
      At(b, i) = At(lambda, i) == 0 ? kGfZeroMark
                                    : (Log(At(lambda, i)) - deltaIndex + kGfZeroMark) % kGfZeroMark;
    }
    std::copy_n(t.begin(), k + 1, lambda.begin());
  }
}

struct Roots {
  Work root{};
  Work location{};
  std::int32_t count = 0;
};

// Λ in index form, degree L. i = 929 is the element of i = 1 again; a root there is recorded a
// second time, with a location outside the sequence.
void ChienSearch(const Work& lambda, std::int32_t degree, Roots& roots) {
  Work registers{};
  for (std::int32_t j = 1; j <= degree; ++j) At(registers, j) = At(lambda, j);
  roots.count = 0;
  for (std::int32_t i = 1; i <= kGfPrime && roots.count < degree; ++i) {
    std::int32_t q = 1;
    for (std::int32_t j = degree; j >= 1; --j) {
      std::int32_t& rho = At(registers, j);
      if (rho == kGfZeroMark) continue;
      rho = (rho + j) % kGfZeroMark;
      q = j % 2 == 0 ? Add(q, Exp(rho)) : Subtract(q, Exp(rho));
    }
    if (q == 0) {
      At(roots.root, roots.count) = i;
      At(roots.location, roots.count) = kGfZeroMark - i;
      ++roots.count;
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

std::int32_t ReferenceCorrectCodewords(std::span<std::int32_t> c, std::int32_t n,
                                       std::int32_t ecCount) {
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
  for (std::int32_t j = 1; j <= k; ++j) At(s, j) = Log(At(s, j));

  Work lambda{};
  IterateErrorLocator(s, k, lambda);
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

}  // namespace kelvaro::testing
