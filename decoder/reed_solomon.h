// Reed–Solomon error correction of a codeword sequence over GF(929): errors only, an unread
// codeword counts as an ordinary error.
#pragma once

#include <cstdint>
#include <span>

namespace kelvaro {

// The working storage of one correction bounds the number of error-correction codewords.
inline constexpr std::int32_t kMaxEcCount = 2047;

// Corrects c[0 .. n-1] in place (c may go on past n; nothing there is read or written).
// -1: uncorrectable (c as received), a value outside 0..929, ecCount above kMaxEcCount, or, with
//     two error-correction codewords, any error at all, since a correction there has no check;
//  0: no error (also for ecCount <= 0), c unchanged;
//  L >= 1: the degree of the error locator; c is then a sequence without errors.
std::int32_t CorrectCodewords(std::span<std::int32_t> c, std::int32_t n, std::int32_t ecCount);

}  // namespace kelvaro
