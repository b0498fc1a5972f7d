// The single entry from a host into the recognition logic: up to twenty recognition passes at
// thresholds around the picture's brightness, stopping at the first one whose codewords decode.
#pragma once

#include <cstdint>
#include <string_view>

#include "recognizer/driver/platform.h"

namespace kelvaro {

inline constexpr std::int32_t kRecognitionAttempts = 20;
inline constexpr std::int32_t kPassRowStep = 20;
inline constexpr std::int32_t kPassSampleLineCount = 15;
inline constexpr std::int32_t kResultTextSize = 10000;
inline constexpr std::string_view kResultLegend =
    "Attention! The blocks are divided among themselves <a type of the block> $$$ xxx $$$ ";

enum RecognitionResult : std::int32_t {
  kPictureError = -2,
  kNotRecognized = 0,
  kRecognized = 1,
};

// Threshold of attempt `attempt` (0..19) for the starting threshold `t0`: alternately below and
// above t0 by a growing step of 10, clamped to 20..235.
std::int32_t AttemptThreshold(std::int32_t t0, std::int32_t attempt);

// -2: the picture has no pixels; 0: no attempt decoded; 1: the legend line and the decoded text
// were appended to the result box. When all twenty attempts fail and the platform allows it, the
// extended search follows. Memory exhaustion outside a pass and outside the extended search
// propagates as std::bad_alloc; within the search it ends the search without a result.
std::int32_t RunRecognition(RecognitionPlatform& platform);

}  // namespace kelvaro
