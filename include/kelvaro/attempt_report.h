// One threshold attempt of a recognition as it is reported while the reading goes on: which
// attempt, at what threshold, how the pass ended and, after a pass that read a matrix, the decode.
#pragma once

#include <cstdint>

namespace kelvaro {

// `passStatus` 0: the pass read a codeword matrix, and `decodeResult` holds the decoder's result
// (negative: the codewords did not decode). A pass that threw reports `passStatus` -1.
struct AttemptReport {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::int32_t passStatus = 0;
  std::int32_t decodeResult = 0;
};

}  // namespace kelvaro
