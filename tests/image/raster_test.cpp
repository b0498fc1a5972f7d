/*
 * Checks a pixel block that owns its memory, the framed and plain copies made from it, and a
 * working view that either borrows pixels or owns them. Most inputs come from one patterned raster
 * whose bytes tell their own position, so a shifted or lost pixel shows in a comparison. Ownership
 * is followed by address: a move or a release must pass on the same pointer and leave the giver
 * empty, while a copy must have a different one. Leaks and bad frees have no assertion of their
 * own and show only under ASan.
 */
#include "recognizer/image/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "recognizer/image/frame_picture.h"

namespace kelvaro {
namespace {

// A raster whose pixel (x, y) has the bytes x, y, 7, and 0xEE in the bytes that pad each row.
Raster PatternedRaster(std::int32_t width, std::int32_t height) {
  Raster raster(width, height);
  // Fills the whole block first; the loop then overwrites only the pixels, which leaves 0xEE in
  // the padding.
  std::memset(raster.pixels(), 0xEE, raster.view().Bytes());
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.Row(y).data() + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
    }
  }
  return raster;
}

TEST(AddWhiteBorder, FramedSizesAndStrides) {
  struct Case {
    std::int32_t width, height, framedWidth, framedStride;
  };
  // Each side gains 10 pixels, and rows are padded to a multiple of 4 bytes: width 1 becomes 21,
  // or 63 bytes, so the stride is 64. Width 4 becomes 24, whose 72 bytes need no padding.
  for (const Case c :
       {Case{1, 1, 21, 64}, Case{4, 3, 24, 72}, Case{5, 2, 25, 76}, Case{7, 9, 27, 84}}) {
    const Raster framed = AddWhiteBorder(PatternedRaster(c.width, c.height));
    EXPECT_EQ(framed.width(), c.framedWidth);
    EXPECT_EQ(framed.stride(), c.framedStride);
    EXPECT_EQ(framed.height(), c.height + 20);
  }
}

TEST(AddWhiteBorder, PictureSitsInsideATenPixelWhiteFrame) {
  const Raster framed = AddWhiteBorder(PatternedRaster(3, 2));
  for (std::int32_t y = 0; y < framed.height(); ++y) {
    for (std::int32_t x = 0; x < framed.width(); ++x) {
      const std::uint8_t* p = framed.Row(y).data() + 3 * x;
      const bool inside = x >= 10 && x < 13 && y >= 10 && y < 12;
      if (inside) {
        EXPECT_EQ(p[0], x - 10);
        EXPECT_EQ(p[1], y - 10);
        EXPECT_EQ(p[2], 7);
      } else {
        // The AND is 255 only when all three channels are 255.
        EXPECT_EQ(p[0] & p[1] & p[2], 255) << x << "," << y;
      }
    }
  }
}

TEST(Raster, RowsAreStrideApartAndAsLongAsTheStride) {
  const Raster raster(5, 3);
  EXPECT_EQ(raster.stride(), 16);
  EXPECT_EQ(raster.view().Bytes(), 48u);
  EXPECT_EQ(raster.Row(2).data(), raster.pixels() + 32);
  EXPECT_EQ(raster.Row(2).size(), 16u);
  // A stride given explicitly is kept, even though 16 bytes would hold the row.
  const Raster padded(5, 3, 40);
  EXPECT_EQ(padded.Row(1).data(), padded.pixels() + 40);
}

TEST(Raster, AMoveHandsThePixelsOverAndLeavesAnEmptyRaster) {
  Raster first = PatternedRaster(4, 2);
  const std::uint8_t* pixels = first.pixels();
  Raster second = std::move(first);
  EXPECT_TRUE(first.empty());  // a moved-from raster is defined: empty
  EXPECT_EQ(first.width(), 0);
  EXPECT_EQ(second.pixels(), pixels);
  EXPECT_EQ(second.width(), 4);
  // Assigned over, the pixels it held are freed (ASan reports a leak otherwise).
  second = PatternedRaster(2, 2);
  EXPECT_EQ(second.width(), 2);
  // Byte 3 of row 1 is the first byte of pixel (1, 1), which holds its x.
  EXPECT_EQ(second.Row(1)[3], 1);
}

TEST(Raster, SizesNoAllocationCanHoldAreRefused) {
  EXPECT_THROW(Raster(1, 1, -4), std::bad_alloc);
}

TEST(CopyRaster, AViewWithoutPixelsOrWithADimensionBelowOneGivesNone) {
  std::uint8_t byte = 0;
  // After the all-zero view, each one has a single bad member, so every check is needed on its
  // own.
  for (const RasterView& source : {
           RasterView{nullptr, 0, 0, 0},
           RasterView{&byte, 0, 4, 1},
           RasterView{&byte, 1, 0, 1},
           RasterView{&byte, 1, 4, 0},
           RasterView{nullptr, 1, 4, 1},
       }) {
    EXPECT_TRUE(CopyRaster(source).empty());
  }
}

TEST(CopyRaster, CopiesTheWholeBlockIntoMemoryOfItsOwn) {
  const Raster source = PatternedRaster(5, 3);
  const Raster copy = CopyRaster(source);
  EXPECT_NE(copy.pixels(), source.pixels());
  EXPECT_EQ(copy.width(), 5);
  EXPECT_EQ(copy.stride(), 16);
  EXPECT_EQ(copy.height(), 3);
  EXPECT_EQ(std::memcmp(copy.pixels(), source.pixels(), 16 * 3), 0);  // row trailers included
}

TEST(WorkingRaster, BorrowedPixelsAreLeftAloneAndAnOwnedCopyIsFreed) {
  std::uint8_t pixels[4] = {1, 2, 3, 4};
  WorkingRaster work;
  work = PatternedRaster(3, 2);
  EXPECT_EQ(work.width, 3);
  // Borrowing frees the copy owned before (ASan reports a leak otherwise) and views the pixels.
  work = RasterView{pixels, 1, 4, 1};
  EXPECT_EQ(work.pixels, pixels);
  // Releasing borrowed pixels hands over nothing, yet it still clears the view.
  EXPECT_TRUE(work.Release().empty());
  EXPECT_EQ(work.pixels, nullptr);
  EXPECT_EQ(pixels[0], 1);  // ASan reports a bad free if the borrowed array were released
}

TEST(WorkingRaster, ReleaseHandsTheOwnedCopyOver) {
  WorkingRaster work;
  work = PatternedRaster(3, 2);
  const std::uint8_t* pixels = work.pixels;
  const Raster taken = work.Release();
  EXPECT_EQ(taken.pixels(), pixels);
  EXPECT_EQ(work.pixels, nullptr);
  EXPECT_EQ(work.width, 0);
}

}  // namespace
}  // namespace kelvaro
