// Reed–Solomon correction over GF(929) of errors and erasures (codewords known to be unreliable,
// at known positions), for reading damaged symbols; reentrant, with a safety margin.
#pragma once

#include <cstdint>
#include <span>

namespace kelvaro {

// Positions are powers of 3, whose order is 928: a longer sequence would alias its positions.
inline constexpr std::int32_t kMaxErasureSequence = 928;

// The margin that the reader uses. A word unrelated to the code, with erasures that leave m to
// m + 3 check codewords, passes as corrected with a chance near 929^-m: 1 in 3 at m = 0, 1 in
// 2 500 at m = 1, 1 in 2.3 million at m = 2 (bench/erasure_margin.cpp measures it).
inline constexpr std::int32_t kErasureMargin = 2;

enum ErasureStatus : std::int32_t {
  kErasureCorrected = 0,     // c now checks clean (also when it did as received)
  kErasureBadArgument = -1,  // n > 928, n <= k, k < 1, margin < 0, or a position outside c
  kErasureBadValue = -2,     // a codeword outside 0..928 at a position that is not erased
  kErasureDetectOnly = -3,   // two or fewer check codewords and some damage
  kErasureBeyondBound = -4,  // 2t + e > k − margin
  kErasureNoLocator = -5,    // the locator's roots are not distinct positions in the sequence
  kErasureCheckFailed = -6,  // the corrected sequence does not check clean
};

struct ErasureCorrection {
  std::int32_t status = kErasureBadArgument;
  // t: wrong codewords found at positions not erased; when refused, what the locator asked for.
  std::int32_t errors = 0;
  std::int32_t erasures = 0;  // e: distinct erased positions
};

// Corrects c in place (c[0] is the highest coefficient; the last k codewords are the check
// codewords of ∏(x − 3^i), i = 1..k) when 2t + e <= ecCount − margin; an erased codeword may hold
// any value. Repeated erasure positions count once. On any refusal c is left as received.
ErasureCorrection CorrectErrorsAndErasures(std::span<std::int32_t> c,
                                           std::span<const std::int32_t> erasurePositions,
                                           std::int32_t ecCount, std::int32_t margin);

}  // namespace kelvaro
