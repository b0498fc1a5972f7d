// The all-powers transform against term-by-term evaluation in plain modular arithmetic.
#include "decoder/gf929_transform.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/decoder/ec_encoder.h"

namespace kelvaro {
namespace {

using testing::MulMod;

// a(3^m) by Horner's rule, coefficients from x^927 down.
std::int64_t Evaluate(const GfSpectrum& a, std::int64_t m) {
  std::int64_t x = 1;
  for (std::int64_t i = 0; i < m; ++i) x = MulMod(x, 3);
  std::int64_t value = 0;
  for (std::size_t t = a.size(); t-- > 0;) value = (MulMod(value, x) + a[t]) % testing::kPrime;
  return value;
}

TEST(EvaluateAtAllPowers, MatchesEvaluationTermByTerm) {
  std::mt19937 rng(929);
  struct Case {
    const char* what;
    std::int32_t nonZero;  // coefficients set, the rest 0
    std::uint16_t value;   // 0: each drawn from 1 .. 928
  };
  const Case cases[] = {
      {"zero polynomial", 0, 0}, {"one coefficient", 1, 928},       {"sparse", 30, 928},
      {"dense", 928, 928},       {"every coefficient 928", 928, 0},
  };
  for (const Case& test : cases) {
    GfSpectrum a{};
    for (std::int32_t i = 0; i < test.nonZero; ++i) {
      const auto t = static_cast<std::size_t>(
          test.nonZero == 928 ? i : std::uniform_int_distribution<std::int32_t>(0, 927)(rng));
      a[t] = test.value != 0 ? test.value
                             : static_cast<std::uint16_t>(
                                   std::uniform_int_distribution<std::int32_t>(1, 928)(rng));
    }
    GfSpectrum values{};
    EvaluateAtAllPowers(a, values);
    for (std::int64_t m = 0; m < 928; m += test.nonZero == 928 ? 37 : 1) {
      ASSERT_EQ(values[static_cast<std::size_t>(m)], Evaluate(a, m)) << test.what << " at 3^" << m;
    }
  }
}

}  // namespace
}  // namespace kelvaro
