#include "recognizer/image/binarize.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "tests/support/locate_fixtures.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

TEST(GreyValue, KnownColours) {
  struct Case {
    std::uint8_t blue, green, red;
    std::int32_t expected;
  };
  for (const Case& c : {
           Case{0, 0, 0, 0},
           Case{255, 255, 255, 254},
           Case{1, 1, 1, 0},
           Case{100, 100, 100, 99},  // neutral greys lose one: the weights sum just below 1
           Case{128, 128, 128, 127},
           Case{0, 255, 0, 180},
           Case{255, 0, 0, 56},  // blue weighs 0.222, not red
           Case{0, 0, 255, 18},
           Case{0, 15, 245, 27},  // plain double evaluation gives 28 here
           Case{0, 17, 211, 26},
       }) {
    EXPECT_EQ(GreyValue(c.blue, c.green, c.red), c.expected)
        << int{c.blue} << "," << int{c.green} << "," << int{c.red};
  }
}

// The products are multiples of 2^-56 below 2^8, so a 64-bit significand holds every partial sum
// exactly: extended precision is an independent exact reference.
TEST(GreyValue, MatchesExactExtendedSumForEveryColour) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no extended precision";
  const long double wb = 0.222;
  const long double wg = 0.707;
  const long double wr = 0.071;
  std::int64_t mismatches = 0;
  for (int b = 0; b < 256; ++b) {
    for (int g = 0; g < 256; ++g) {
      const long double partial = wb * b + wg * g;
      for (int r = 0; r < 256; ++r) {
        const long double sum = partial + wr * r;
        const auto grey = static_cast<long double>(GreyValue(static_cast<std::uint8_t>(b),
                                                             static_cast<std::uint8_t>(g),
                                                             static_cast<std::uint8_t>(r)));
        if (!(grey <= sum && sum < grey + 1)) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every colour through the in-place sweep, which takes its own exact route to the comparison:
// rows of 300 pixels also exercise the pixels after the last full block of a row.
TEST(Binarize, AgreesWithGreyValueForEveryColourAtEdgeThresholds) {
  constexpr std::int32_t kWidth = 300;
  constexpr std::int32_t kHeight = 256 * 256 * 256 / kWidth + 1;
  Picture all = testing::SolidRaster(kWidth, kHeight, 0, 0, 0);
  for (std::int32_t i = 0; i < 256 * 256 * 256; ++i) {
    std::uint8_t* p = all.pixels.data() + (i / kWidth) * all.stride + 3 * (i % kWidth);
    p[0] = static_cast<std::uint8_t>(i >> 16);
    p[1] = static_cast<std::uint8_t>(i >> 8);
    p[2] = static_cast<std::uint8_t>(i);
  }
  for (const int threshold : {0, 1, 99, 127, 128, 180, 235, 253, 254, 255}) {
    PDF417 object;
    testing::PlaceRaster(object, all);
    object.threshold = static_cast<std::uint8_t>(threshold);
    Binarize(object.image, object.grey, object.threshold, object.stop);
    std::int64_t mismatches = 0;
    for (std::int32_t i = 0; i < 256 * 256 * 256; ++i) {
      const std::uint8_t* p =
          object.image.pixels + (i / kWidth) * object.image.stride + 3 * (i % kWidth);
      const bool light =
          GreyValue(static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                    static_cast<std::uint8_t>(i)) > threshold;
      const std::uint8_t expected = light ? 255 : 0;
      if (p[0] != expected || p[1] != expected || p[2] != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "threshold " << threshold;
  }
}

// Rows of grey pixels, whole blocks of them converted by their byte alone, broken here and there
// by a pixel one of whose channels is off by one: at a block's first or last pixel, in its middle,
// or as the last pixel of a row, so that the block must take the exact route.
TEST(Binarize, GreyBlocksAgreeWithGreyValueAtEveryThreshold) {
  constexpr std::int32_t kWidth = 197;  // six blocks of 32 and five pixels
  constexpr std::int32_t kHeight = 40;
  std::mt19937 random(8816);
  Picture grey = testing::SolidRaster(kWidth, kHeight, 0, 0, 0);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* p = grey.pixels.data() + y * grey.stride + 3 * x;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(random() % 256);
    }
    // Half the rows keep every block grey.
    if (y % 2 == 0) continue;
    for (const std::int32_t x : {0, 31, 32 * (y % 6) + 17, 32 * (y % 6) + 31, kWidth - 1}) {
      std::uint8_t* p = grey.pixels.data() + y * grey.stride + 3 * x;
      const auto channel = static_cast<std::size_t>(random() % 3);
      p[channel] = static_cast<std::uint8_t>(p[channel] == 255 ? 254 : p[channel] + 1);
    }
  }
  for (std::int32_t threshold = 0; threshold < 256; ++threshold) {
    PDF417 object;
    testing::PlaceRaster(object, grey);
    object.threshold = static_cast<std::uint8_t>(threshold);
    Binarize(object.image, object.grey, object.threshold, object.stop);
    std::int32_t mismatches = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        const std::uint8_t* before = grey.pixels.data() + y * grey.stride + 3 * x;
        const std::uint8_t* after = object.image.pixels + y * object.image.stride + 3 * x;
        const std::uint8_t expected =
            GreyValue(before[0], before[1], before[2]) > threshold ? 255 : 0;
        if (after[0] != expected || after[1] != expected || after[2] != expected) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << "threshold " << threshold;
  }
}

std::uint8_t* PixelAt(PDF417& object, std::int32_t x, std::int32_t y) {
  return object.image.pixels + y * object.image.stride + 3 * x;
}

TEST(Binarize, ComparesGreyAgainstThreshold) {
  struct Case {
    std::uint8_t threshold;
    std::uint8_t blue, green, red;
    bool light;
  };
  for (const Case& c : {
           Case{127, 128, 128, 128, false},  // g 127 is not above 127
           Case{127, 129, 129, 129, true},
           Case{0, 0, 0, 0, false},
           Case{0, 2, 2, 2, true},
           Case{179, 0, 255, 0, true},
           Case{180, 0, 255, 0, false},
           Case{235, 255, 255, 255, true},  // the white frame survives the highest schedule value
           Case{253, 255, 255, 255, true},
           Case{254, 255, 255, 255, false},
           Case{255, 255, 255, 255, false},
       }) {
    SCOPED_TRACE(::testing::Message() << "threshold " << int{c.threshold} << " pixel "
                                      << int{c.blue} << "," << int{c.green} << "," << int{c.red});
    PDF417 object;
    testing::PlaceRaster(object, testing::SolidRaster(3, 2, c.blue, c.green, c.red));
    object.threshold = c.threshold;
    Binarize(object.image, object.grey, object.threshold, object.stop);
    const std::uint8_t expected = c.light ? 255 : 0;
    for (std::int32_t y = 0; y < 2; ++y) {
      for (std::int32_t x = 0; x < 3; ++x) {
        const std::uint8_t* p = PixelAt(object, x, y);
        EXPECT_EQ(p[0], expected);
        EXPECT_EQ(p[1], expected);
        EXPECT_EQ(p[2], expected);
      }
    }
  }
}

TEST(Binarize, LeavesRowTrailersAlone) {
  Picture raster = testing::SolidRaster(5, 3, 200, 200, 200);  // stride 16: one trailer byte
  ASSERT_EQ(raster.stride, 16);
  for (std::int32_t y = 0; y < 3; ++y) raster.pixels[static_cast<std::size_t>(y * 16 + 15)] = 77;
  PDF417 object;
  testing::PlaceRaster(object, raster);
  object.threshold = 100;
  Binarize(object.image, object.grey, object.threshold, object.stop);
  for (std::int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(object.image.pixels[y * 16 + 14], 255);
    EXPECT_EQ(object.image.pixels[y * 16 + 15], 77);
  }
}

}  // namespace
}  // namespace kelvaro
