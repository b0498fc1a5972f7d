// One threshold attempt of a recognition as it is reported while the reading goes on: which
// attempt, at what threshold, how the pass ended and, after a pass that read a matrix, the decode.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvaro {

// `passStatus` 0: the pass read a codeword matrix, and `decodeResult` holds the decoder's result
// (negative: the codewords did not decode). A pass that threw reports `passStatus` -1.
struct AttemptReport {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::int32_t passStatus = 0;
  std::int32_t decodeResult = 0;
};

// One attempt of the extended search, which runs when all twenty threshold attempts failed: the
// copy of the picture it read (turned by `turn` degrees, then mirrored top to bottom, enlarged
// `scale` times, or resampled upright), its binarizer ("global" at `threshold`, "local" with
// `threshold` its offset below the neighbourhood mean, or "merged": no pass of its own, the
// matrices that the twenty attempts read combined), and how its pass and decode ended.
struct ExtendedAttempt {
  std::int32_t index = 0;
  std::int32_t turn = 0;
  bool mirrored = false;
  std::int32_t scale = 1;
  bool rectified = false;
  std::int32_t threshold = 0;
  std::string_view binarizer;
  std::int32_t rowStep = 0;
  std::int32_t sampleLineCount = 0;
  std::int32_t passStatus = 0;
  std::int32_t decodeResult = 0;
  // Degrees (counter-clockwise as seen, 0 = none) the picture was turned by before `turn`, for
  // a symbol tilted between the quarter turns.
  double angle = 0.0;
};

}  // namespace kelvaro
