// Whether a correction found after the twenty attempts can be believed: a word beyond repair
// must land that close to some codeword by chance less than once in 10^7.
#pragma once

#include <cstdint>

namespace kelvaro {

// ln C(n, k) for 0 <= k <= n, summed term by term: std::lgamma writes the global signgam, on
// which reads on several threads would race.
double LogBinomial(std::int32_t n, std::int32_t k);

// Many more passes than the twenty give a wrong correction more chances. An extended read keeps
// a decoding of `codewords` codewords at `ecLevel` that corrected `corrections` errors only when
// a word beyond repair would land that close to some other codeword by chance (about
// C(n, e) · 929^e / 929^(2^(level+1))) less than once in 10^7.
bool ExtendedCorrectionTrusted(std::int32_t codewords, std::int32_t ecLevel,
                               std::int32_t corrections);

// The same for a correction of `errors` errors and `erasures` erasures in `n` codewords with
// `k` check codewords, in the code left after the erasures: C(n − e, t) · 928^t / 929^(k − e).
bool ErasureCorrectionTrusted(std::int32_t n, std::int32_t k, std::int32_t errors,
                              std::int32_t erasures);

}  // namespace kelvaro
