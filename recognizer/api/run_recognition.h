// The window's entry into the recognition: exports the host's picture, frames it and runs the
// threshold schedule, reporting through the host interface.
#pragma once

#include <cstdint>

#include "recognizer/api/platform.h"
#include "recognizer/search/attempt_schedule.h"

namespace kelvaro {

enum RecognitionResult : std::int32_t {
  kPictureError = -2,
  kNotRecognized = 0,
  kRecognized = 1,
};

// -2: the picture has no pixels; 0: no attempt decoded (or the host cancelled); 1: the decoded
// result text went to the host's result box and the payload to ReceivePayload. Memory exhaustion
// outside a pass propagates as std::bad_alloc.
std::int32_t RunRecognition(RecognitionPlatform& platform);

}  // namespace kelvaro
