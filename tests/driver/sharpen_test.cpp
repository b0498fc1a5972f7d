// The mild sharpening: a blurred edge steepens on both sides, flat paper stays as it was.
#include "recognizer/driver/sharpen.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {

TEST(SharpenedCopy, BlurredEdgeSteepensAndFlatAreasStay) {
  struct Case {
    std::int32_t radius;
    std::vector<int> row;
    std::vector<int> expected;
  };
  for (const Case& c : {
           // Means 100, 116, 150, 183, 200 over three pixels (the ends repeated).
           Case{1, {100, 100, 150, 200, 200}, {100, 84, 150, 217, 200}},
           // Clamped at black and white.
           Case{1, {0, 10, 250, 255, 255}, {0, 0, 255, 255, 255}},
           Case{2, {90, 90, 90, 90, 90, 90}, {90, 90, 90, 90, 90, 90}},
       }) {
    const auto width = static_cast<std::int32_t>(c.row.size());
    const std::int64_t stride = StrideForWidth(width);
    ImageBuffer source{AllocatePixels(stride * 3), width, static_cast<std::int32_t>(stride), 3, 1};
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t k = 0; k < 3; ++k) {
          source.pixels[y * stride + 3 * x + k] =
              static_cast<std::uint8_t>(c.row[static_cast<std::size_t>(x)]);
        }
      }
    }
    ImageBuffer sharp = SharpenedCopy(source, c.radius);
    ASSERT_EQ(sharp.width, width);
    ASSERT_EQ(sharp.height, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t k = 0; k < 3; ++k) {
          EXPECT_EQ(sharp.pixels[y * sharp.stride + 3 * x + k],
                    c.expected[static_cast<std::size_t>(x)])
              << "radius " << c.radius << " x " << x;
        }
      }
    }
    ReleaseImageBuffer(sharp);
    ReleaseImageBuffer(source);
  }
}

}  // namespace
}  // namespace kelvaro
