// The recognition pass: its stages in order, each of which may end it with a status.
#include "recognizer/locate/recognition_pass.h"

namespace kelvaro {

std::int32_t RecognitionPass(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount) {
  if (rowStep < 1 || rowStep > object.image.height / 2 || rowStep > object.image.width / 2 ||
      sampleLineCount < 1 || sampleLineCount > kMaxSampleLineCount) {
    return 1;
  }
  return 6;  // locator and reader stages are not built yet
}

}  // namespace kelvaro
