// Construction and destruction of the recognizer object.
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

PDF417::PDF417() : codewordSamples(new std::uint8_t[kCodewordSamplesSize]()) {}

PDF417::~PDF417() = default;

void SetThreshold(PDF417& object, std::uint8_t value) {
  object.threshold = value;
}

}  // namespace kelvaro
