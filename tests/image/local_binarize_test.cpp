// The local threshold splits ink from paper where the light changes across the picture and no
// single threshold can.
#include "recognizer/image/local_binarize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/binarize.h"

namespace kelvaro {
namespace {

// Bars 3 px wide every 6 px; the light falls from 250 on the left to 50 on the right, the ink
// is a quarter of the paper beside it.
Raster DimmingBars(std::int32_t width, std::int32_t height) {
  const std::int64_t stride = StrideForWidth(width);
  Raster raster(width, height, static_cast<std::int32_t>(stride));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double paper = 250.0 - 200.0 * x / (width - 1);
      const bool ink = x % 6 < 3;
      std::memset(raster.pixels() + y * raster.stride() + 3 * x,
                  static_cast<int>(ink ? paper / 4 : paper), 3);
    }
  }
  return raster;
}

bool Black(const RasterView& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels[y * raster.stride + 3 * x] == 0;
}

TEST(LocalBinarize, BarsUnderFallingLightComeOutWhereTheyAre) {
  Raster raster = DimmingBars(240, 20);
  // No global threshold gets both ends right: the ink on the left is brighter than the paper on
  // the right.
  for (std::int32_t t = 0; t < 256; ++t) {
    bool wrong = false;
    for (std::int32_t x = 0; x < raster.width() && !wrong; ++x) {
      const std::uint8_t* p = raster.pixels() + 3 * x;
      wrong = (GreyValue(p[0], p[1], p[2]) <= t) != (x % 6 < 3);
    }
    ASSERT_TRUE(wrong) << "threshold " << t << " splits the picture";
  }
  LocalBinarize(raster, 10, 8);
  for (std::int32_t y = 0; y < raster.height(); ++y) {
    for (std::int32_t x = 0; x < raster.width(); ++x) {
      EXPECT_EQ(Black(raster, x, y), x % 6 < 3) << x << "," << y;
      const std::uint8_t* p = raster.pixels() + y * raster.stride() + 3 * x;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    }
  }
}

TEST(LocalBinarize, EvenAreaStaysWhiteWithinTheOffset) {
  // Paper with faint grain smaller than the offset: no speckle of black.
  Raster raster = DimmingBars(60, 10);
  for (std::int32_t y = 0; y < raster.height(); ++y) {
    for (std::int32_t x = 0; x < raster.width(); ++x) {
      std::memset(raster.pixels() + y * raster.stride() + 3 * x, 200 + (x * 7 + y * 3) % 5, 3);
    }
  }
  LocalBinarize(raster, 5, 8);
  for (std::int32_t y = 0; y < raster.height(); ++y) {
    for (std::int32_t x = 0; x < raster.width(); ++x) EXPECT_FALSE(Black(raster, x, y));
  }
}

// Along a row of millions of bright pixels, past where a 32-bit running sum of them would
// overflow: a few dark bars at its far end come out dark, the paper before them light.
TEST(LocalBinarize, ARowOfMillionsOfPixelsSplitsToItsEnd) {
  constexpr std::int32_t kWidth = 9'000'000;
  const std::int64_t stride = StrideForWidth(kWidth);
  Raster row(kWidth, 1, static_cast<std::int32_t>(stride));
  std::memset(row.pixels(), 250, static_cast<std::size_t>(stride));
  for (std::int32_t x = kWidth - 60; x < kWidth - 30; ++x) {
    if (x % 6 < 3) std::memset(row.pixels() + 3 * x, 40, 3);
  }
  LocalBinarizeAlongRows(row, 20, 8);
  for (std::int32_t x = kWidth - 200; x < kWidth; ++x) {
    const bool bar = x >= kWidth - 60 && x < kWidth - 30 && x % 6 < 3;
    EXPECT_EQ(Black(row, x, 0), bar) << x;
  }
  EXPECT_FALSE(Black(row, kWidth / 2, 0));
}

// Each pixel against the plain sum of its clipped square, counted pixel by pixel: the vector
// columns, the clipped ends and the 64-bit fallback for squares too large for 32 bits must all
// give exactly this.
TEST(LocalBinarize, AgreesWithThePlainSumOfEverySquare) {
  std::mt19937 random(6203);
  struct Case {
    std::int32_t width, height, radius, offset;
  };
  for (const Case& c : {
           Case{1, 1, 0, 0},
           Case{7, 3, 1, 8},
           Case{9, 5, 4, -3},
           Case{19, 6, 2, 8},
           Case{40, 9, 3, 200},
           Case{61, 12, 5, -255},
           Case{120, 40, 20, 8},
           // (2 · 300 + 1)² · 255 is above 2^31: the whole row takes the 64-bit path.
           Case{700, 4, 300, 8},
           Case{33, 33, 16, 1000000},
       }) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", radius " << c.radius
                                    << ", offset " << c.offset);
    const std::int64_t stride = StrideForWidth(c.width);
    const Raster owner(c.width, c.height, static_cast<std::int32_t>(stride));
    const RasterView& raster = owner;
    // Noise over a slow ramp, so that both colours come out.
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        for (std::int32_t k = 0; k < 3; ++k) {
          raster.pixels[y * stride + 3 * x + k] =
              static_cast<std::uint8_t>((x * 3 + static_cast<std::int32_t>(random() % 90)) % 256);
        }
      }
    }
    std::vector<std::int64_t> grey(static_cast<std::size_t>(c.width * c.height));
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        const std::uint8_t* p = raster.pixels + y * stride + 3 * x;
        grey[static_cast<std::size_t>(y * c.width + x)] = GreyValue(p[0], p[1], p[2]);
      }
    }
    LocalBinarize(raster, c.radius, c.offset);
    std::int32_t differences = 0;
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        std::int64_t sum = 0, area = 0;
        for (std::int32_t v = std::max(0, y - c.radius); v <= std::min(c.height - 1, y + c.radius);
             ++v) {
          for (std::int32_t u = std::max(0, x - c.radius); u <= std::min(c.width - 1, x + c.radius);
               ++u) {
            sum += grey[static_cast<std::size_t>(v * c.width + u)];
            ++area;
          }
        }
        const bool dark =
            (grey[static_cast<std::size_t>(y * c.width + x)] + c.offset) * area <= sum;
        const std::uint8_t* p = raster.pixels + y * stride + 3 * x;
        const std::uint8_t expected = dark ? 0 : 255;
        if (p[0] != expected || p[1] != expected || p[2] != expected) ++differences;
      }
    }
    EXPECT_EQ(differences, 0);
  }
}

}  // namespace
}  // namespace kelvaro
