// The backup a one-sided reading draws against gives the raster back byte for byte, folded or
// copied, whatever the row length, and touches neither the rows' padding nor other rasters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/search/raster_backup.h"

namespace kelvaro {
namespace {

// An owned raster of `width` x `height` pixels with `padding` spare bytes a row: black or white
// pixels, or any grey level when `grey`; the padding set to 0x5A.
ImageBuffer MakeRaster(std::int32_t width, std::int32_t height, std::int32_t padding, bool grey,
                       std::uint32_t seed) {
  const std::int32_t stride = 3 * width + padding;
  ImageBuffer raster{AllocatePixels(std::int64_t{stride} * height), width, stride, height, 1};
  std::mt19937 random(seed);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = raster.pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      const auto value = static_cast<std::uint8_t>(grey ? random() % 256 : (random() % 2) * 255);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
    }
    std::memset(row + 3 * width, 0x5A, static_cast<std::size_t>(padding));
  }
  return raster;
}

std::vector<std::uint8_t> Bytes(const ImageBuffer& raster) {
  return {raster.pixels,
          raster.pixels + static_cast<std::ptrdiff_t>(raster.stride) * raster.height};
}

// What a one-sided reading does: dark pixels drawn here and there, the last one of every row.
void DrawBars(ImageBuffer& raster) {
  for (std::int32_t y = 0; y < raster.height; ++y) {
    std::uint8_t* row = raster.pixels + static_cast<std::ptrdiff_t>(y) * raster.stride;
    for (std::int32_t x : {0, raster.width / 2, raster.width - 1}) {
      std::memset(row + 3 * x, 0, 3);
    }
  }
}

struct Shape {
  std::int32_t width;
  std::int32_t height;
  std::int32_t padding;
};

TEST(RasterBackup, GivesABlackAndWhiteRasterBackFoldedForEveryRowLength) {
  // Row lengths of 3 to 3 * 43 bytes: whole pieces of 32 and of 8 bytes, and every remainder
  // after them.
  for (const Shape shape :
       {Shape{1, 3, 0}, Shape{2, 2, 1}, Shape{3, 4, 7}, Shape{5, 1, 0}, Shape{8, 3, 0},
        Shape{11, 5, 3}, Shape{16, 2, 0}, Shape{23, 7, 9}, Shape{32, 3, 0}, Shape{43, 4, 5}}) {
    SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height);
    ImageBuffer raster = MakeRaster(shape.width, shape.height, shape.padding, false, 7);
    const ReleaseOnExit release{raster};
    const std::vector<std::uint8_t> before = Bytes(raster);
    const std::uint8_t* memory = raster.pixels;
    RasterBackup backup;
    backup.Save(raster, nullptr);
    EXPECT_TRUE(backup.Packed());
    DrawBars(raster);
    backup.Restore(raster);
    EXPECT_EQ(raster.pixels, memory);  // written back in place
    EXPECT_EQ(Bytes(raster), before);
  }
}

TEST(RasterBackup, ARasterWithAGreyByteIsCopied) {
  ImageBuffer grey = MakeRaster(13, 6, 2, true, 3);
  // Black and white but one channel of the very last pixel, in the row's last, short piece.
  ImageBuffer lastByte = MakeRaster(13, 6, 2, false, 3);
  lastByte.pixels[5 * lastByte.stride + 3 * 12 + 1] = 0x80;
  // ... or one byte near the start of a later row, in its first piece of 32 bytes.
  ImageBuffer earlyByte = MakeRaster(13, 6, 2, false, 3);
  earlyByte.pixels[2 * earlyByte.stride + 4] = 0x01;
  for (ImageBuffer* raster : {&grey, &lastByte, &earlyByte}) {
    const ReleaseOnExit release{*raster};
    const std::vector<std::uint8_t> before = Bytes(*raster);
    RasterBackup backup;
    backup.Save(*raster, nullptr);
    EXPECT_FALSE(backup.Packed());
    DrawBars(*raster);
    backup.Restore(*raster);
    EXPECT_EQ(Bytes(*raster), before);
  }
}

TEST(RasterBackup, ARasterItDoesNotOwnIsNotCopied) {
  ImageBuffer owner = MakeRaster(4, 4, 0, false, 1);
  const ReleaseOnExit release{owner};
  ImageBuffer view = owner;
  view.owned = 0;
  RasterBackup backup;
  backup.Save(view, nullptr);
  EXPECT_FALSE(backup.Packed());
  backup.Restore(view);  // as before: nothing was kept, so nothing comes back
  EXPECT_EQ(view.pixels, nullptr);
}

}  // namespace
}  // namespace kelvaro
