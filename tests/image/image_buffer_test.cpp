/*
 * Checks how raster memory is framed, copied and released. PatternedRaster writes each pixel's own
 * coordinates into it, so a pixel that AddWhiteBorder moved to the wrong place shows at once. The
 * copy tests cover the refusals, which must leave the destination as it was, and the full copy
 * into separate memory. Rasters made here are owned and must be released once, whereas borrowed
 * memory must survive a release.
 */
#include "recognizer/image/image_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelvaro {
namespace {

// An owned raster whose pixel (x, y) has the bytes x, y, 7.
ImageBuffer PatternedRaster(std::int32_t width, std::int32_t height) {
  const auto stride = static_cast<std::int32_t>(StrideForWidth(width));
  ImageBuffer buffer{AllocatePixels(stride * height), width, stride, height, 1};
  // Marks the row trailers with a value of their own, so that a copy which dropped them would
  // differ from its source.
  std::memset(buffer.pixels, 0xEE, static_cast<std::size_t>(stride * height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = buffer.pixels + y * stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
    }
  }
  return buffer;
}

TEST(AddWhiteBorder, FramedSizesAndStrides) {
  struct Case {
    std::int32_t width, height, framedWidth, framedStride;
  };
  // The border adds 20 to each side length, and rows are rounded up to a multiple of 4 bytes:
  // width 5 becomes 25, or 75 bytes, stored as 76.
  for (const Case c :
       {Case{1, 1, 21, 64}, Case{4, 3, 24, 72}, Case{5, 2, 25, 76}, Case{7, 9, 27, 84}}) {
    ImageBuffer framed = AddWhiteBorder(PatternedRaster(c.width, c.height));
    EXPECT_EQ(framed.width, c.framedWidth);
    EXPECT_EQ(framed.stride, c.framedStride);
    EXPECT_EQ(framed.height, c.height + 20);
    EXPECT_EQ(framed.owned, 1);
    // Only the framed raster is released; the one passed in was given up to AddWhiteBorder.
    ReleaseImageBuffer(framed);
  }
}

TEST(AddWhiteBorder, PictureSitsInsideATenPixelWhiteFrame) {
  ImageBuffer framed = AddWhiteBorder(PatternedRaster(3, 2));
  for (std::int32_t y = 0; y < framed.height; ++y) {
    for (std::int32_t x = 0; x < framed.width; ++x) {
      const std::uint8_t* p = framed.pixels + y * framed.stride + 3 * x;
      const bool inside = x >= 10 && x < 13 && y >= 10 && y < 12;
      if (inside) {
        EXPECT_EQ(p[0], x - 10);
        EXPECT_EQ(p[1], y - 10);
        EXPECT_EQ(p[2], 7);
      } else {
        // The AND of the three bytes is 255 only when each of them is.
        EXPECT_EQ(p[0] & p[1] & p[2], 255) << x << "," << y;
      }
    }
  }
  ReleaseImageBuffer(framed);
}

TEST(CopyImageBuffer, StatusCodesInTheirOrder) {
  std::uint8_t byte = 0;
  // Recognisable values, so that a refused copy which still wrote to its destination would be
  // noticed.
  const ImageBuffer marker{&byte, 9, 28, 9, 0};
  struct Case {
    ImageBuffer source;
    std::int32_t status;
  };
  // Some of these records claim to own a byte on the stack, so none of them may reach
  // ReleaseImageBuffer.
  for (const Case& c : {
           Case{ImageBuffer{nullptr, 0, 0, 0, 0}, 1},  // empty record: not owned wins over size
           Case{ImageBuffer{&byte, 0, 4, 1, 1}, 2},
           Case{ImageBuffer{&byte, 1, 0, 1, 1}, 2},
           Case{ImageBuffer{&byte, 1, 4, 0, 1}, 2},
           Case{ImageBuffer{nullptr, 1, 4, 1, 1}, 3},
       }) {
    ImageBuffer destination = marker;
    EXPECT_EQ(CopyImageBuffer(c.source, destination), c.status);
    EXPECT_EQ(destination.pixels, marker.pixels);
    EXPECT_EQ(destination.width, marker.width);
  }
}

TEST(CopyImageBuffer, CopiesTheWholeBlockIntoNewOwnedMemory) {
  ImageBuffer source = PatternedRaster(5, 3);
  ImageBuffer copy{};
  ASSERT_EQ(CopyImageBuffer(source, copy), 0);
  EXPECT_NE(copy.pixels, source.pixels);
  EXPECT_EQ(copy.owned, 1);
  EXPECT_EQ(copy.width, 5);
  EXPECT_EQ(copy.stride, 16);
  EXPECT_EQ(copy.height, 3);
  EXPECT_EQ(std::memcmp(copy.pixels, source.pixels, 16 * 3), 0);  // row trailers included
  ReleaseImageBuffer(copy);
  ReleaseImageBuffer(source);
}

TEST(ReleaseImageBuffer, LeavesBorrowedMemoryAlone) {
  std::uint8_t pixels[4] = {1, 2, 3, 4};
  ImageBuffer borrowed{pixels, 1, 4, 1, 0};
  ReleaseImageBuffer(borrowed);  // ASan reports a bad free if this tried to release the array
  // The record lets go of the pixels even though the memory is not freed.
  EXPECT_EQ(borrowed.pixels, nullptr);
  EXPECT_EQ(pixels[0], 1);
}

}  // namespace
}  // namespace kelvaro
