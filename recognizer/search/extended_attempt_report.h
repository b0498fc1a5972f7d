// One attempt of the extended search as it is reported while the search goes on: the copy it ran
// on, its binarizer and pass arguments, how the pass ended and the decode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recognizer/image/raster_transform.h"
#include "recognizer/locate/pass_status.h"

namespace kelvaro {

inline constexpr std::string_view kGlobalBinarizer = "global";
inline constexpr std::string_view kLocalBinarizer = "local";
// The global threshold on a copy sharpened with the mean of a 3 × 3 or a 5 × 5 square.
inline constexpr std::string_view kSharpened1Binarizer = "sharp1";
inline constexpr std::string_view kSharpened2Binarizer = "sharp2";
// No pass of its own: the matrices that the twenty attempts read, merged (see matrix_merge.h).
inline constexpr std::string_view kMergedMatrices = "merged";

// `threshold` is the pass threshold of the global binarizer, or the offset below the
// neighbourhood mean of the local one. `decodeResult` is meaningful only when `passStatus` is
// kRead.
struct ExtendedAttemptReport {
  std::int32_t index = 0;
  RasterTransform transform;
  std::int32_t threshold = 0;
  std::string_view binarizer = kGlobalBinarizer;
  std::int32_t rowStep = 0;
  std::int32_t sampleLineCount = 0;
  PassStatus passStatus = PassStatus::kRead;
  std::int32_t decodeResult = 0;
  // What the pass, or a second reading of the attempt, threw (see CaughtReason); empty when
  // nothing did. The attempt fails alone.
  std::string thrown;
};

}  // namespace kelvaro
