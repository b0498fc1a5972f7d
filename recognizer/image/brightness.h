// The starting threshold of a recognition: the mean of each pixel's brightest channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recognizer/image/image_buffer.h"

namespace kelvaro {

// Mean over `image` of the largest of each pixel's three bytes, 0..255.
std::int32_t EstimateBrightness(const ImageBuffer& image);

// The sum over the `width` pixels of `row` of the largest of each pixel's three bytes.
std::uint64_t BrightestChannelSum(const std::uint8_t* row, std::size_t width);

// The estimate from that sum over the rows of a `width` × `height` raster.
std::int32_t MeanBrightness(std::uint64_t brightestSum, std::int32_t width, std::int32_t height);

}  // namespace kelvaro
