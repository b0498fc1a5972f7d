// The codeword decoder's entries: a codeword matrix or a codeword sequence, corrected over
// GF(929), walked into the result text block by block and returned as a DecodedSymbol.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/codeword_matrix.h"
#include "decoder/decoded_symbol.h"

namespace kelvaro {

// Failure codes of the walk over the data codewords.
enum WalkResult : std::int32_t {
  kWalkDone = 0,
  kWalkNoCodewords = 1,
  kWalkZeroLength = 2,     // the length descriptor is 0
  kWalkPastEnd = 3,        // the length descriptor points past the sequence
  kWalkBadNumber = 4,      // a numeric group that is not a number
  kWalkTextTooLong = 5,    // the result text would pass its limit
  kWalkBadEci = 6,         // an ECI codeword without its designator codewords
  kWalkBadMacro = 7,       // the codewords after 928 are not a Macro PDF417 control block
  kWalkNotAByte = 8,       // a codeword that stands for one byte is 256 or more
  kWalkGroupTooLarge = 9,  // five byte codewords worth 2^48 or more
  kWalkEciInGroup = 10,    // an ECI between the five codewords of a byte group
  kWalkNotData = 11,       // a codeword below 0 where data codewords stand
};

// Results of the entries below 0. -3 is the extended search's, for a correction it may not trust.
enum DecodeFailure : std::int32_t {
  kDecodeUncorrectable = -1,
  kDecodeWalkFailed = -2,
  // A codeword that cannot be what its mode says: a byte of 256 or more, a byte group beyond 48
  // bits, an ECI inside a group, a numeric group that is not a number.
  kDecodeNotItsMode = -4,
};

// The entries' result for a walk that did not end in kWalkDone.
std::int32_t WalkFailure(std::int32_t walkResult);

// The matrix as the reading left it (unread cells -1). The check-codeword count is taken
// from the length descriptor as read, n - c[0]; the error-correction level of the row indicators
// is not used.
// -1: the codewords cannot be trusted to be corrected: more than 928 of them, a matrix size out of
//     range, fewer than two check codewords, an uncorrectable sequence, a value above 929, or an
//     unread cell that the correction left at 0;
// -2: the corrected data do not decode (see WalkResult) or pass the result text limit;
// -4: a corrected codeword cannot be what its mode says (kDecodeNotItsMode);
// otherwise the degree of the error locator (0: no error), and `symbol` holds the result.
// On failure `symbol` is left as it was.
std::int32_t DecodeCodewords(const CodewordMatrix& matrix, DecodedSymbol& symbol);

// A sequence from elsewhere: c[0] the length descriptor, then the data and pad codewords, then
// 2^(ecLevel+1) check codewords, n = codewords.size().
// -1: ecLevel outside 0..8, n above 928 or without room for the check codewords and the length
//     descriptor, a value outside 0..929, an uncorrectable sequence, or at level 0 any error (two
//     check codewords only detect);
// -2: after correction c[0] is not in 1..n - k, or the data do not decode;
// -4: a corrected codeword cannot be what its mode says (kDecodeNotItsMode);
// otherwise the degree of the error locator, and `symbol` holds the result.
// On failure `symbol` is left as it was.
std::int32_t DecodeCodewords(std::span<const std::int32_t> codewords, std::int32_t ecLevel,
                             DecodedSymbol& symbol);

// Walks a corrected sequence c[0 .. n-1] (c[0] the length descriptor) into symbol's result text,
// payload, blocks, ECI marks and Macro fields. Every mode codeword cuts the block. An ECI (927 +
// 1, 926 + 2, 925 + 1 codewords) is consumed with its designator and leaves the mode, a pending
// byte shift and the text sub-mode as they were; a byte-compaction run is counted without its
// ECIs, which may stand between its groups and between its single bytes, not inside a group. 928
// starts the control block, which runs to the end of the data and never reaches the text. 922 and
// 923 outside a control block, and the other codewords without a meaning here, only cut (text then
// starts again in Alpha). Returns a WalkResult; on failure `symbol` holds what was decoded before
// it.
std::int32_t DecodeDataCodewords(std::span<const std::int32_t> sequence, DecodedSymbol& symbol);

}  // namespace kelvaro
