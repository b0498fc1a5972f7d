// The local threshold splits ink from paper where the light changes across the picture and no
// single threshold can.
#include "recognizer/image/local_binarize.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recognizer/image/binarize.h"

namespace kelvaro {
namespace {

// Bars 3 px wide every 6 px; the light falls from 250 on the left to 50 on the right, the ink
// is a quarter of the paper beside it.
ImageBuffer DimmingBars(std::int32_t width, std::int32_t height) {
  const std::int64_t stride = StrideForWidth(width);
  ImageBuffer raster{AllocatePixels(stride * height), width, static_cast<std::int32_t>(stride),
                     height, 1};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double paper = 250.0 - 200.0 * x / (width - 1);
      const bool ink = x % 6 < 3;
      std::memset(raster.pixels + y * raster.stride + 3 * x,
                  static_cast<int>(ink ? paper / 4 : paper), 3);
    }
  }
  return raster;
}

bool Black(const ImageBuffer& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels[y * raster.stride + 3 * x] == 0;
}

TEST(LocalBinarize, BarsUnderFallingLightComeOutWhereTheyAre) {
  ImageBuffer raster = DimmingBars(240, 20);
  // No global threshold gets both ends right: the ink on the left is brighter than the paper on
  // the right.
  for (std::int32_t t = 0; t < 256; ++t) {
    bool wrong = false;
    for (std::int32_t x = 0; x < raster.width && !wrong; ++x) {
      const std::uint8_t* p = raster.pixels + 3 * x;
      wrong = (GreyValue(p[0], p[1], p[2]) <= t) != (x % 6 < 3);
    }
    ASSERT_TRUE(wrong) << "threshold " << t << " splits the picture";
  }
  LocalBinarize(raster, 10, 8);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    for (std::int32_t x = 0; x < raster.width; ++x) {
      EXPECT_EQ(Black(raster, x, y), x % 6 < 3) << x << "," << y;
      const std::uint8_t* p = raster.pixels + y * raster.stride + 3 * x;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    }
  }
  ReleaseImageBuffer(raster);
}

TEST(LocalBinarize, EvenAreaStaysWhiteWithinTheOffset) {
  // Paper with faint grain smaller than the offset: no speckle of black.
  ImageBuffer raster = DimmingBars(60, 10);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    for (std::int32_t x = 0; x < raster.width; ++x) {
      std::memset(raster.pixels + y * raster.stride + 3 * x, 200 + (x * 7 + y * 3) % 5, 3);
    }
  }
  LocalBinarize(raster, 5, 8);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    for (std::int32_t x = 0; x < raster.width; ++x) EXPECT_FALSE(Black(raster, x, y));
  }
  ReleaseImageBuffer(raster);
}

// Along a row of millions of bright pixels, past where a 32-bit running sum of them would
// overflow: a few dark bars at its far end come out dark, the paper before them light.
TEST(LocalBinarize, ARowOfMillionsOfPixelsSplitsToItsEnd) {
  constexpr std::int32_t kWidth = 9'000'000;
  const std::int64_t stride = StrideForWidth(kWidth);
  ImageBuffer row{AllocatePixels(stride), kWidth, static_cast<std::int32_t>(stride), 1, 1};
  const ReleaseOnExit release{row};
  std::memset(row.pixels, 250, static_cast<std::size_t>(stride));
  for (std::int32_t x = kWidth - 60; x < kWidth - 30; ++x) {
    if (x % 6 < 3) std::memset(row.pixels + 3 * x, 40, 3);
  }
  LocalBinarizeAlongRows(row, 20, 8);
  for (std::int32_t x = kWidth - 200; x < kWidth; ++x) {
    const bool bar = x >= kWidth - 60 && x < kWidth - 30 && x % 6 < 3;
    EXPECT_EQ(Black(row, x, 0), bar) << x;
  }
  EXPECT_FALSE(Black(row, kWidth / 2, 0));
}

}  // namespace
}  // namespace kelvaro
