// Turned, mirrored and enlarged copies: every pixel comes from where MapToSource says, and the
// enlargement blends between pixel centres.
#include "recognizer/image/raster_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace kelvaro {
namespace {

// A raster whose pixel (x, y) holds x in its blue byte and y in its green byte.
ImageBuffer Numbered(std::int32_t width, std::int32_t height) {
  const std::int64_t stride = StrideForWidth(width);
  ImageBuffer raster{AllocatePixels(stride * height), width, static_cast<std::int32_t>(stride),
                     height, 1};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.pixels + y * raster.stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
    }
  }
  return raster;
}

TEST(RasterTransform, EveryPixelOfATurnedOrMirroredCopyComesFromItsMappedPoint) {
  ImageBuffer source = Numbered(5, 3);
  for (std::int32_t turn : {0, 90, 180, 270}) {
    for (bool mirrored : {false, true}) {
      const RasterTransform transform{turn, mirrored, 1};
      ImageBuffer copy = TransformedCopy(source, transform);
      const PixelPoint size = TransformedSize(5, 3, transform);
      EXPECT_EQ(copy.width, size.x);
      EXPECT_EQ(copy.height, size.y);
      EXPECT_EQ(copy.width, turn % 180 == 0 ? 5 : 3);
      EXPECT_EQ(copy.owned, 1);
      std::vector<int> seen(15, 0);
      for (std::int32_t y = 0; y < copy.height; ++y) {
        for (std::int32_t x = 0; x < copy.width; ++x) {
          const RealPoint s = MapToSource(transform, 5, 3, {x * 1.0, y * 1.0});
          const std::uint8_t* p = copy.pixels + y * copy.stride + 3 * x;
          EXPECT_EQ(p[0], s.x) << turn << mirrored << " at " << x << "," << y;
          EXPECT_EQ(p[1], s.y) << turn << mirrored << " at " << x << "," << y;
          ++seen[static_cast<std::size_t>(p[1] * 5 + p[0])];
        }
      }
      for (int count : seen) EXPECT_EQ(count, 1) << turn << mirrored;  // a permutation
      ReleaseImageBuffer(copy);
    }
  }
  ReleaseImageBuffer(source);
}

TEST(RasterTransform, QuarterTurnsAreRotationsNotReflections) {
  // Turning by 90 twice must equal turning by 180.
  ImageBuffer source = Numbered(4, 3);
  ImageBuffer once = TransformedCopy(source, {90, false, 1});
  ImageBuffer twice = TransformedCopy(once, {90, false, 1});
  ImageBuffer half = TransformedCopy(source, {180, false, 1});
  for (std::int32_t y = 0; y < half.height; ++y) {
    for (std::int32_t x = 0; x < 3 * half.width; ++x) {
      EXPECT_EQ(twice.pixels[y * twice.stride + x], half.pixels[y * half.stride + x]);
    }
  }
  for (ImageBuffer* b : {&source, &once, &twice, &half}) ReleaseImageBuffer(*b);
}

TEST(RasterTransform, EnlargementBlendsBetweenPixelCentresAndClampsAtTheEdges) {
  ImageBuffer source = Numbered(2, 1);
  source.pixels[0] = 0;
  source.pixels[3] = 255;
  struct Case {
    std::int32_t scale;
    std::vector<int> blue;
  };
  for (const Case& c : {Case{2, {0, 64, 191, 255}}, Case{3, {0, 0, 85, 170, 255, 255}}}) {
    ImageBuffer copy = TransformedCopy(source, {0, false, c.scale});
    ASSERT_EQ(copy.width, 2 * c.scale);
    ASSERT_EQ(copy.height, c.scale);
    for (std::int32_t y = 0; y < copy.height; ++y) {
      for (std::int32_t x = 0; x < copy.width; ++x) {
        // Weights are kept in 1/256: a blend may land one below the exact value.
        EXPECT_NEAR(copy.pixels[y * copy.stride + 3 * x], c.blue[static_cast<std::size_t>(x)], 1)
            << "scale " << c.scale << " x " << x;
      }
    }
    // The copy's pixel centres map back a fraction of a source pixel apart.
    const RealPoint first = MapToSource({0, false, c.scale}, 2, 1, {0.0, 0.0});
    EXPECT_DOUBLE_EQ(first.x, 0.5 / c.scale - 0.5);
    ReleaseImageBuffer(copy);
  }
  ReleaseImageBuffer(source);
}

// Every byte of an enlarged copy, rows of all lengths (the vector blend and its scalar end): the
// horizontal blend of the two source rows around it in 1/256, then the vertical one, rounded.
TEST(RasterTransform, EnlargementAgreesWithThePlainBlendOfEveryByte) {
  std::mt19937 random(5531);
  // Source pixel and weight in 1/256 of copy coordinate i, clamped at the edges.
  const auto position = [](std::int32_t i, std::int32_t scale, std::int32_t limit) {
    const std::int32_t twice = 2 * i + 1 - scale;  // 2·scale times the source coordinate
    if (twice < 0) return std::pair{0, 0};
    const std::int32_t low = twice / (2 * scale);
    if (low >= limit - 1) return std::pair{limit - 1, 0};
    return std::pair{low, (twice - low * 2 * scale) * 256 / (2 * scale)};
  };
  for (const std::int32_t scale : {2, 3}) {
    for (const std::int32_t width : {1, 2, 3, 5, 13, 41}) {
      const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 5);
      ImageBuffer source = Numbered(width, height);
      for (std::int32_t i = 0; i < source.stride * height; ++i) {
        source.pixels[i] = static_cast<std::uint8_t>(random() % 4 == 0 ? 255 : random() % 256);
      }
      ImageBuffer copy = TransformedCopy(source, {0, false, scale});
      std::int32_t wrong = 0;
      for (std::int32_t y = 0; y < copy.height; ++y) {
        const auto [y0, wy] = position(y, scale, height);
        for (std::int32_t x = 0; x < copy.width; ++x) {
          const auto [x0, wx] = position(x, scale, width);
          for (std::int32_t k = 0; k < 3; ++k) {
            const auto at = [&](std::int32_t sx, std::int32_t sy) -> std::int32_t {
              return source.pixels[sy * source.stride + 3 * sx + k];
            };
            const auto along = [&](std::int32_t sy) {
              return at(x0, sy) * (256 - wx) + at(wx > 0 ? x0 + 1 : x0, sy) * wx;
            };
            const std::int32_t expected =
                (along(y0) * (256 - wy) + along(wy > 0 ? y0 + 1 : y0) * wy + 32768) >> 16;
            if (copy.pixels[y * copy.stride + 3 * x + k] != expected && ++wrong <= 3) {
              ADD_FAILURE() << "scale " << scale << ", " << width << " x " << height << " at (" << x
                            << ", " << y << ") channel " << k;
            }
          }
        }
      }
      ReleaseImageBuffer(copy);
      ReleaseImageBuffer(source);
    }
  }
}

}  // namespace
}  // namespace kelvaro
