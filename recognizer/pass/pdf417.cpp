// Destruction of the recognizer object, and its threshold.
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

PDF417::~PDF417() {
  ReleaseImageBuffer(image);
}

void SetThreshold(PDF417& object, std::uint8_t value) {
  object.threshold = value;
}

}  // namespace kelvaro
