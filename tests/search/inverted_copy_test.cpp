// Symbols printed light on dark: the inverted copy keeps the frame white, and the library reads
// such a symbol only when the extended routes may run, at every quarter turn, never a wrong one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/search/inverted_copy.h"
#include "recognizer/search/pattern_census.h"
#include "tests/support/picture_views.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::Bytes;

// Every byte v of the raster becomes 255 - v: light bars on a dark card.
Raster Inverted(Raster raster) {
  for (std::uint8_t& byte : raster.pixels) byte = static_cast<std::uint8_t>(255 - byte);
  return raster;
}

// The raster turned a quarter, `times` times (bottom-up rows: pixel x, y goes to y, width-1-x).
Raster Turned(const Raster& r, int times) {
  Raster out = r;
  for (int t = 0; t < times; ++t) {
    const Raster in = out;
    out = testing::SolidRaster(in.height, in.width, 0, 0, 0);
    for (std::int32_t y = 0; y < in.height; ++y) {
      for (std::int32_t x = 0; x < in.width; ++x) {
        const std::uint8_t* from = in.pixels.data() + y * in.stride + 3 * x;
        std::uint8_t* to = out.pixels.data() + (in.width - 1 - x) * out.stride + 3 * y;
        std::copy(from, from + 3, to);
      }
    }
  }
  return out;
}

std::vector<ReadResult> Read(const Raster& raster, bool exact = false) {
  const testing::HeldPicture held = testing::LayOut(raster, {});
  ReadOptions options;
  options.exact = exact;
  return ReadBarcodes(held.view, options);
}

TEST(InvertedCopy, TurnsTheGreyLevelsRoundInsideAWhiteFrame) {
  const Raster grey = testing::SolidRaster(30, 25, 40, 90, 200);
  const ImageBuffer source = testing::OwnedImageBuffer(grey);
  const ImageBuffer copy = InvertedCopy(source);
  ASSERT_EQ(copy.width, source.width);
  ASSERT_EQ(copy.height, source.height);
  for (std::int32_t y = 0; y < copy.height; ++y) {
    for (std::int32_t x = 0; x < copy.width; ++x) {
      const bool frame = x < kFrameBorder || y < kFrameBorder || x >= copy.width - kFrameBorder ||
                         y >= copy.height - kFrameBorder;
      const std::uint8_t* p = copy.pixels + y * copy.stride + 3 * x;
      const std::uint8_t* s = source.pixels + y * source.stride + 3 * x;
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p[c], frame ? 255 : 255 - s[c]) << x << "," << y << " channel " << c;
      }
    }
  }
  ImageBuffer a = source, b = copy;
  ReleaseImageBuffer(a);
  ReleaseImageBuffer(b);
}

TEST(InvertedSymbols, ReadLightOnDarkAtEveryQuarterTurnByTheExtendedRoutesOnly) {
  testing::SymbolRequest request;
  request.data = Bytes("LIGHT ON DARK CARD 0042");
  request.columns = 3;
  request.securityLevel = 3;
  const Raster dark = Inverted(testing::DrawSymbol(testing::EncodePdf417(request), {2, 6, 24}));
  for (int turns = 0; turns < 4; ++turns) {
    const Raster picture = Turned(dark, turns);
    // The census sees the light-on-dark patterns, and not as dark-on-light ones.
    const ImageBuffer framed = AddWhiteBorder(testing::OwnedImageBuffer(picture));
    const PatternCensus census = TakePatternCensus(framed, 128);
    EXPECT_TRUE(AnyInvertedPattern(census)) << turns;
    ImageBuffer release = framed;
    ReleaseImageBuffer(release);

    const std::vector<ReadResult> results = Read(picture);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ReadStatus::kRead) << turns;
    EXPECT_EQ(results[0].payload, request.data) << turns;
    EXPECT_EQ(Read(picture, true)[0].status, ReadStatus::kNotFound) << turns;
  }
  // The same symbol dark on light shows no inverted patterns: its picture pays nothing for them.
  const Raster light = testing::DrawSymbol(testing::EncodePdf417(request), {2, 6, 24});
  const ImageBuffer framed = AddWhiteBorder(testing::OwnedImageBuffer(light));
  EXPECT_FALSE(AnyInvertedPattern(TakePatternCensus(framed, 128)));
  ImageBuffer release = framed;
  ReleaseImageBuffer(release);
}

TEST(InvertedSymbols, ADarkPictureWithoutASymbolIsNotFound) {
  EXPECT_EQ(Read(testing::SolidRaster(240, 160, 20, 20, 20))[0].status, ReadStatus::kNotFound);
}

}  // namespace
}  // namespace kelvaro
