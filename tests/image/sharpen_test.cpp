// The mild sharpening: a blurred edge steepens on both sides, flat paper stays as it was.
#include "recognizer/image/sharpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// Each byte pushed from the plain mean of its square (edge pixels repeated) by as much as it
// differs: the vector rows and the scalar ends of every width must give exactly this.
TEST(SharpenedCopy, AgreesWithThePlainMeanOfEverySquare) {
  std::mt19937 random(9127);
  for (const std::int32_t radius : {1, 2, 4}) {
    for (const std::int32_t width : {1, 2, 3, 5, 8, 11, 17, 40, 203}) {
      const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 9);
      const std::int64_t stride = StrideForWidth(width);
      ImageBuffer source{AllocatePixels(stride * height), width, static_cast<std::int32_t>(stride),
                         height, 1};
      // Flat stretches, full swings and noise, so the clamp at both ends is reached.
      for (std::int64_t i = 0; i < stride * height; ++i) {
        const auto kind = random() % 4;
        source.pixels[i] = static_cast<std::uint8_t>(kind == 0   ? 0
                                                     : kind == 1 ? 255
                                                                 : random() % 256);
      }
      ImageBuffer sharp = SharpenedCopy(source, radius);
      const std::int32_t side = 2 * radius + 1;
      std::int32_t wrong = 0;
      for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          for (std::int32_t k = 0; k < 3; ++k) {
            std::int32_t sum = 0;
            for (std::int32_t dy = -radius; dy <= radius; ++dy) {
              for (std::int32_t dx = -radius; dx <= radius; ++dx) {
                const std::int32_t sx = std::clamp(x + dx, 0, width - 1);
                const std::int32_t sy = std::clamp(y + dy, 0, height - 1);
                sum += source.pixels[sy * stride + 3 * sx + k];
              }
            }
            const std::int32_t v = source.pixels[y * stride + 3 * x + k];
            const std::int32_t expected = std::clamp(2 * v - sum / (side * side), 0, 255);
            if (sharp.pixels[y * sharp.stride + 3 * x + k] != expected && ++wrong <= 3) {
              ADD_FAILURE() << "radius " << radius << ", " << width << " x " << height << " at ("
                            << x << ", " << y << ") channel " << k;
            }
          }
        }
      }
      ReleaseImageBuffer(sharp);
      ReleaseImageBuffer(source);
    }
  }
}

}  // namespace
}  // namespace kelvaro
