// The starting threshold of a recognition: the mean of each pixel's brightest channel.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// Mean over the object's `image` of the largest of each pixel's three bytes, 0..255.
std::int32_t EstimateBrightness(const PDF417& object);

}  // namespace kelvaro
