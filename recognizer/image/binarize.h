// In-place conversion of the working raster to pure black and white at a threshold, with the
// exact grey value it compares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/run_source.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// Integer part of the exact sum 0.222·blue + 0.707·green + 0.071·red of the three double weights.
// Plain double evaluation rounds and sometimes lands on the next integer; this never does.
std::int32_t GreyValue(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Every pixel of `image` becomes 255,255,255 when its grey value exceeds `threshold`, else 0,0,0.
// Row trailers are left alone. With a `grey` plane that holds values the raster stays as it is:
// the plane's readers compare at `threshold` themselves. Returns the two-level picture to read.
RunSource Binarize(ImageBuffer& image, GreyPlane& grey, std::uint8_t threshold, StopMeter& stop);

// The grey values of the `width` pixels of `row` into `grey`, one byte a pixel.
void GreyRow(const std::uint8_t* row, std::size_t width, std::uint8_t* grey);

}  // namespace kelvaro
