// Framing straight from a caller's picture must give the very raster that the window's export
// and AddWhiteBorder give, whatever the view's pixel format, row order and padding.
#include "recognizer/image/frame_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/support/picture_views.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::LayOut;
using testing::ViewLayout;

// Random pixels seeded by the size alone, so the colour layouts of one size all start from the
// same raster; 4 × 3 gives seed 527. With grey set, the first channel is repeated in the other
// two, because a format of one byte per pixel cannot carry three different channels.
Raster RandomRaster(std::int32_t width, std::int32_t height, bool grey) {
  Raster raster = testing::SolidRaster(width, height, 0, 0, 0);
  std::mt19937 random(static_cast<std::uint32_t>(width * 131 + height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.pixels.data() + y * raster.stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(random());
      p[1] = grey ? p[0] : static_cast<std::uint8_t>(random());
      p[2] = grey ? p[0] : static_cast<std::uint8_t>(random());
    }
  }
  return raster;
}

// The sizes are compared first, and && stops at the first difference, so memcmp runs only on
// blocks of equal length. It covers the row padding too, which must therefore match byte for byte;
// who owns the pixels is not compared.
bool SameRaster(const ImageBuffer& a, const ImageBuffer& b) {
  return a.width == b.width && a.height == b.height && a.stride == b.stride &&
         std::memcmp(a.pixels, b.pixels, static_cast<std::size_t>(a.stride * a.height)) == 0;
}

TEST(FramePicture, EveryLayoutGivesTheRasterOfTheWindowsExport) {
  const std::vector<ViewLayout> layouts = {
      {PixelFormat::kBgrBottomUp, 0, false}, {PixelFormat::kBgrBottomUp, 3, true},
      {PixelFormat::kBgr, 0, false},         {PixelFormat::kBgr, 5, true},
      {PixelFormat::kRgb, 0, false},         {PixelFormat::kRgb, 1, false},
      {PixelFormat::kRgb, 0, true},          {PixelFormat::kRgba, 0, false},
      {PixelFormat::kRgba, 8, true},         {PixelFormat::kBgra, 0, false},
      {PixelFormat::kBgra, 2, true},         {PixelFormat::kGrey8, 0, false},
      {PixelFormat::kGrey8, 3, true},
  };
  // Widths whose framed rows need 0, 1, 2 and 3 bytes of padding, and a single row.
  for (const auto& [width, height] : {std::pair{4, 3}, {5, 2}, {7, 4}, {1, 1}, {13, 1}}) {
    for (const ViewLayout& layout : layouts) {
      const Raster raster = RandomRaster(width, height, layout.format == PixelFormat::kGrey8);
      // The reference takes the ordinary route through an owned buffer and AddWhiteBorder. It is
      // made anew for each layout, since framing is given the buffer to use up.
      ImageBuffer expected = AddWhiteBorder(testing::OwnedImageBuffer(raster));
      const testing::HeldPicture held = LayOut(raster, layout);
      // A view refused here ends the test before FramePicture could read through it.
      ASSERT_TRUE(IsUsablePicture(held.view));
      ImageBuffer framed = FramePicture(held.view);
      EXPECT_TRUE(SameRaster(framed, expected))
          << width << "x" << height << " format " << static_cast<int>(layout.format) << " padding "
          << layout.padding << (layout.reversedRows ? " reversed" : "");
      // Both results are plain records that no object holds, so each round releases its own two.
      ReleaseImageBuffer(framed);
      ReleaseImageBuffer(expected);
    }
  }
}

TEST(FramePicture, ViewsThatDoNotDescribeTheirPixelsAreRefusedWithTheReason) {
  // The views below are only judged, not framed, so a case may claim far more pixels than these 64
  // bytes.
  static const std::uint8_t pixels[64] = {};
  constexpr std::string_view kNoPixels = "the picture has no pixels";
  constexpr std::string_view kNoSize = "the picture's width or height is zero or negative";
  constexpr std::string_view kShortStride = "the stride is shorter than a row of pixels";
  struct Case {
    const char* name;
    PictureView view;
    std::string_view fault;  // empty: usable
  };
  for (const Case& c : {
           Case{"no pixels", {nullptr, 4, 4, 12, PixelFormat::kRgb}, kNoPixels},
           Case{"no pixels and no size", {nullptr, 0, 0, 0, PixelFormat::kRgb}, kNoPixels},
           Case{"zero width", {pixels, 0, 4, 12, PixelFormat::kRgb}, kNoSize},
           Case{"negative height", {pixels, 4, -1, 12, PixelFormat::kRgb}, kNoSize},
           Case{"stride shorter than a row", {pixels, 4, 4, 11, PixelFormat::kRgb}, kShortStride},
           Case{"negative stride shorter than a row",
                {pixels + 48, 4, 4, -15, PixelFormat::kRgba},
                kShortStride},
           Case{"rows overlapping in a grey picture",
                {pixels, 8, 2, 7, PixelFormat::kGrey8},
                kShortStride},
           Case{"side beyond the framed stride's range",
                {pixels, kMaxPictureSide + 1, 1, 0, PixelFormat::kGrey8},
                "the picture is wider or higher than 536870911 pixels"},
           Case{"a format outside the list",
                {pixels, 4, 4, 12, static_cast<PixelFormat>(99)},
                "the pixel format is not known"},
           Case{"exact rows", {pixels, 4, 4, 12, PixelFormat::kRgb}, ""},
           Case{"single row, stride not looked at", {pixels, 16, 1, 0, PixelFormat::kBgra}, ""},
       }) {
    // Both functions judge the same view, so the yes-or-no answer cannot drift away from the
    // reason given.
    EXPECT_EQ(PictureFault(c.view), c.fault) << c.name;
    EXPECT_EQ(IsUsablePicture(c.view), c.fault.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kelvaro
