/*
 * Checks the brightness estimate, which is the mean over a raster of each pixel's largest channel,
 * rounded down. Filled builds one-colour rasters for the table of known means and for the large
 * sum, while the row sums are held against std::max pixel by pixel. The last test ties the pieces
 * together: the sum that AddWhiteBorder hands back must match a recount over the framed pixels,
 * and MeanBrightness of that sum must match EstimateBrightness of the same raster.
 */
#include "recognizer/image/brightness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {
namespace {

ImageBuffer Filled(std::int32_t width, std::int32_t height, std::uint8_t b, std::uint8_t g,
                   std::uint8_t r) {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(width));
  ImageBuffer buffer{AllocatePixels(stride * height), width, stride, height, 1};
  // Clears the row trailers as well, which the loop below never reaches because it writes only the
  // 3 × width colour bytes of a row.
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
    EXPECT_EQ(EstimateBrightness(object.image), c.expected) << c.name;
  }
}

TEST(EstimateBrightness, SumDoesNotOverflowOnLargeRasters) {
  // 3000 × 3000 white pixels: a 32-bit sum would pass 2^31.
  PDF417 object;
  // The sum is 9,000,000 × 255 = 2,295,000,000, beyond a signed 32-bit integer though still within
  // an unsigned one.
  object.image = Filled(3000, 3000, 255, 255, 255);
  EXPECT_EQ(EstimateBrightness(object.image), 255);
}

// The vector sums against the plain maximum, over every tail length and each channel winning.
TEST(BrightestChannelSum, AgreesWithTheLargestByteOfEachPixel) {
  std::mt19937 random(31);
  std::vector<std::uint8_t> row(3 * 300);
  // Width 0 must give 0. The row keeps its 900 bytes at every width, so below 300 the pixels past
  // the end hold random values and a sum that ran too far would show.
  for (std::size_t width = 0; width <= 300; ++width) {
    for (std::uint8_t& byte : row) byte = static_cast<std::uint8_t>(random());
    std::uint64_t expected = 0;
    for (std::size_t x = 0; x < width; ++x) {
      expected += std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    EXPECT_EQ(BrightestChannelSum(row.data(), width), expected) << "width " << width;
  }
}

// Framing with the sum gives the same raster, and the sum the estimate of the framed raster.
TEST(AddWhiteBorder, SumTakenWhileFramingGivesTheEstimate) {
  std::mt19937 random(8);
  for (const std::int32_t width : {1, 5, 31, 64, 333}) {
    const std::int32_t height = 7;
    // The record is passed by value but shares its pixel pointer, so this fills the caller's
    // raster, row trailers included.
    const auto fill = [&random](ImageBuffer image) {
      for (std::int32_t i = 0; i < image.stride * image.height; ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(random() % 256);
      }
      return image;
    };
    ImageBuffer source = fill(Filled(width, height, 0, 0, 0));
    ImageBuffer copy{};
    // Copied before framing, so that each AddWhiteBorder call gets a raster of its own with the
    // same bytes.
    ASSERT_EQ(CopyImageBuffer(source, copy), 0);
    std::uint64_t sum = 0;
    PDF417 measured;
    measured.image = AddWhiteBorder(source, sum);
    const ImageBuffer plain = AddWhiteBorder(copy);
    EXPECT_EQ(std::memcmp(measured.image.pixels, plain.pixels,
                          static_cast<std::size_t>(plain.stride * plain.height)),
              0)
        << width;
    // Recounted with the border included: at width 1 the framed raster has 21 × 27 = 567 pixels,
    // 560 of them white.
    std::uint64_t expected = 0;
    for (std::int32_t y = 0; y < plain.height; ++y) {
      for (std::int32_t x = 0; x < plain.width; ++x) {
        const std::uint8_t* p = plain.pixels + y * plain.stride + 3 * x;
        expected += std::max({p[0], p[1], p[2]});
      }
    }
    EXPECT_EQ(sum, expected) << width;
    EXPECT_EQ(MeanBrightness(sum, measured.image.width, measured.image.height),
              EstimateBrightness(measured.image))
        << width;
    // No PDF417 holds this raster, and a const record cannot go to ReleaseImageBuffer, which
    // clears the pointer.
    delete[] plain.pixels;
  }
}

}  // namespace
}  // namespace kelvaro
