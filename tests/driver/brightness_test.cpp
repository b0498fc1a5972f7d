#include "recognizer/driver/brightness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recognizer/driver/image_buffer.h"

namespace kelvaro {
namespace {

ImageBuffer Filled(std::int32_t width, std::int32_t height, std::uint8_t b, std::uint8_t g,
                   std::uint8_t r) {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(width));
  ImageBuffer buffer{AllocatePixels(stride * height), width, stride, height, 1};
  std::memset(buffer.pixels, 0, static_cast<std::size_t>(stride * height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = buffer.pixels + y * stride + 3 * x;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  return buffer;
}

TEST(EstimateBrightness, MeanOfTheBrightestChannel) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::uint8_t b, g, r;
    bool framed;
    std::int32_t expected;
  };
  for (const Case& c : {
           // 4,400 white frame pixels of 14,400: 255 × 4400 / 14400 = 77.9.
           Case{"framed black 100x100", 100, 100, 0, 0, 0, true, 77},
           Case{"pure blue counts as white", 3, 3, 255, 0, 0, false, 255},
           Case{"pure red", 2, 2, 0, 0, 200, false, 200},
           Case{"framed white", 5, 5, 255, 255, 255, true, 255},
       }) {
    PDF417 object;
    ImageBuffer image = Filled(c.width, c.height, c.b, c.g, c.r);
    object.image = c.framed ? AddWhiteBorder(image) : image;
    EXPECT_EQ(EstimateBrightness(object), c.expected) << c.name;
  }
}

TEST(EstimateBrightness, SumDoesNotOverflowOnLargeRasters) {
  // 3000 × 3000 white pixels: a 32-bit sum would pass 2^31.
  PDF417 object;
  object.image = Filled(3000, 3000, 255, 255, 255);
  EXPECT_EQ(EstimateBrightness(object), 255);
}

}  // namespace
}  // namespace kelvaro
