// The chance that a word beyond repair passes a correction, held against one in 10^7.
#include "recognizer/search/correction_trust.h"

#include <algorithm>
#include <cmath>

#include "decoder/ec_level.h"

namespace kelvaro {

namespace {

constexpr double kLogTrustedChance = -16.1;  // ln 10^-7

}  // namespace

double LogBinomial(std::int32_t n, std::int32_t k) {
  // C(n, k) equals C(n, n - k), so the shorter side is summed: C(5, 3) becomes ln(4/1) + ln(5/2) =
  // ln 10.
  k = std::min(k, n - k);
  double sum = 0.0;
  for (std::int32_t i = 1; i <= k; ++i) {
    sum += std::log(static_cast<double>(n - k + i)) - std::log(static_cast<double>(i));
  }
  return sum;
}

bool ExtendedCorrectionTrusted(std::int32_t codewords, std::int32_t ecLevel,
                               std::int32_t corrections) {
  // Negative decode failures pass too, so RunAttempt keeps their code instead of replacing it with
  // kBeyondMargin.
  if (corrections <= 0) return true;
  if (ecLevel < 0 || ecLevel > kMaxEcLevel || corrections > codewords) return false;
  const double e = corrections;
  const double checks = static_cast<double>(2 << ecLevel);
  // With 50 codewords at level 2, 3 corrections give about -24.3 and pass; 4 give about -15.0 and
  // are refused.
  const double logChance = LogBinomial(codewords, corrections) + (e - checks) * std::log(929.0);
  return logChance < kLogTrustedChance;
}

bool ErasureCorrectionTrusted(std::int32_t n, std::int32_t k, std::int32_t errors,
                              std::int32_t erasures) {
  if (errors < 0 || erasures < 0 || errors + erasures > n) return false;
  const double t = errors;
  // Each erasure uses up one check codeword. Even without errors, two left over give -13.7 and are
  // refused.
  const double logChance =
      LogBinomial(n - erasures, errors) + t * std::log(928.0) - (k - erasures) * std::log(929.0);
  return logChance < kLogTrustedChance;
}

}  // namespace kelvaro
