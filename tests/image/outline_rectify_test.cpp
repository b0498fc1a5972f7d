// The resampled copy: every byte as the plain bilinear formula through the map gives it, for
// maps that stretch, tilt, foreshorten, fall off the source or divide by zero.
#include "recognizer/image/outline_rectify.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kelvaro {
namespace {

// The copy's pixel (x, y) worked out one channel at a time, as a reader of the header would.
std::vector<std::uint8_t> PlainResample(const RasterView& source, const Homography& map,
                                        std::int32_t width, std::int32_t height,
                                        std::int32_t stride) {
  // Pixels skipped below keep this white. So do the bytes that pad each row, and the test compares
  // those too.
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(stride * height), 255);
  const auto at = [&source](std::int32_t x, std::int32_t y, std::int32_t k) {
    return source.pixels[y * source.stride + 3 * x + k];
  };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double w = map[6] * x + map[7] * y + map[8];
      // With w = 1 - 0.1x, column 10 gives exactly 0 and stays white; column 11 divides by about
      // -0.1, lands near -110 and fails the range test.
      if (w == 0.0) continue;
      const double sx = (map[0] * x + map[1] * y + map[2]) / w;
      const double sy = (map[3] * x + map[4] * y + map[5]) / w;
      // The negated form also skips a NaN coordinate. The far edges belong to the source: on 37
      // columns an sx of 36 is sampled and 36.1 is not.
      if (!(sx >= 0.0 && sy >= 0.0 && sx <= source.width - 1.0 && sy <= source.height - 1.0)) {
        continue;
      }
      const auto x0 = static_cast<std::int32_t>(sx);
      const auto y0 = static_cast<std::int32_t>(sy);
      // The last column has no right neighbour, so it is paired with itself; fx is 0 there, but
      // reading column 37 would leave the row.
      const std::int32_t x1 = x0 + 1 < source.width ? x0 + 1 : x0;
      const std::int32_t y1 = y0 + 1 < source.height ? y0 + 1 : y0;
      const double fx = sx - x0;
      const double fy = sy - y0;
      for (std::int32_t k = 0; k < 3; ++k) {
        const double top = at(x0, y0, k) * (1 - fx) + at(x1, y0, k) * fx;
        const double bottom = at(x0, y1, k) * (1 - fx) + at(x1, y1, k) * fx;
        // Adding 0.5 makes the cast round to nearest; a blend of 255 becomes 255.5 and still
        // truncates to 255.
        copy[static_cast<std::size_t>(y * stride + 3 * x + k)] =
            static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
      }
    }
  }
  return copy;
}

TEST(RectifiedCopy, AgreesWithThePlainBilinearFormula) {
  std::mt19937 random(5521);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  struct Case {
    const char* name;
    Homography map;
  };
  // Source 37 × 23; copies of widths around the four-pixel steps.
  const std::vector<Case> cases{
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"enlarged, shifted by a fraction", {0.5, 0, 0.25, 0, 0.5, 0.75, 0, 0, 1}},
      {"tilted and partly outside", {0.9, 0.3, -4, -0.25, 0.95, 6, 0, 0, 1}},
      {"foreshortened", {1.1, 0.05, 1, 0.02, 0.9, 2, 0.004, 0.003, 1}},
      // w reaches 0 on the copy's column 10 and changes sign there.
      {"w crosses zero", {1, 0, 0, 0, 1, 0, -0.1, 0, 1}},
      {"lands on the last column and row", {36.0 / 12, 0, 0, 0, 22.0 / 9, 0, 0, 0, 1}},
  };
  const std::int32_t sourceWidth = 37, sourceHeight = 23;
  const std::int64_t sourceStride = StrideForWidth(sourceWidth);
  Raster source(sourceWidth, sourceHeight, static_cast<std::int32_t>(sourceStride));
  // Padding bytes get random values as well, so a copy that blends them in would differ.
  for (std::int64_t i = 0; i < sourceStride * sourceHeight; ++i) {
    source.pixels()[i] = static_cast<std::uint8_t>(random() % 256);
  }
  for (const Case& c : cases) {
    for (const bool jittered : {false, true}) {
      Homography map = c.map;
      if (jittered) {
        // The map's last row stays as it is, so w still reaches 0 on column 10 in the jittered
        // run.
        for (std::size_t i = 0; i < 6; ++i) map[i] += jitter(random);
      }
      // Only widths 13 and 40 reach column 10, where one map's w is 0, and column 12, which
      // another sends to source column 36.
      for (const std::int32_t width : {1, 3, 4, 5, 13, 40}) {
        const std::int32_t height = 10;
        SCOPED_TRACE(testing::Message()
                     << c.name << (jittered ? " jittered" : "") << ", width " << width);
        Raster copy = RectifiedCopy(source, map, width, height);
        const std::vector<std::uint8_t> expected =
            PlainResample(source, map, width, height, copy.stride());
        std::int32_t differences = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          if (copy.pixels()[i] != expected[i]) ++differences;
        }
        EXPECT_EQ(differences, 0);
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
