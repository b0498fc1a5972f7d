// The search after twenty failed attempts: each of its routes reads what the twenty cannot, it
// leaves every picture the twenty read exactly as it was, and it stops early without a symbol.
#include "recognizer/search/extended_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "decoder/decode_codewords.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/correction_trust.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::Bytes;
using testing::DrawRequest;
using testing::DrawSymbol;
using testing::EncodePdf417;
using testing::SymbolRequest;

std::uint8_t* PixelAt(Raster& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels.data() +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
         3 * static_cast<std::size_t>(x);
}

// The picture turned a quarter (clockwise as shown: bottom-up rows) `quarters` times.
Raster Turn(Raster picture, std::int32_t quarters) {
  for (std::int32_t q = 0; q < quarters; ++q) {
    Raster turned = testing::SolidRaster(picture.height, picture.width, 255, 255, 255);
    for (std::int32_t y = 0; y < turned.height; ++y) {
      for (std::int32_t x = 0; x < turned.width; ++x) {
        std::memcpy(PixelAt(turned, x, y), PixelAt(picture, picture.width - 1 - y, x), 3);
      }
    }
    picture = std::move(turned);
  }
  return picture;
}

Raster FlipTopToBottom(Raster picture) {
  Raster flipped = picture;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(PixelAt(flipped, 0, y), PixelAt(picture, 0, picture.height - 1 - y),
                static_cast<std::size_t>(picture.stride));
  }
  return flipped;
}

// Light falling from the left: the paper on the right is darker than the ink on the left, so
// no single threshold splits the whole picture, yet the ink stays darker than the paper beside it.
Raster DimTowardsTheRight(Raster picture) {
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const double light = 1.0 - 0.85 * x / picture.width;
      std::uint8_t* p = PixelAt(picture, x, y);
      const double value = p[0] == 0 ? 60.0 * light : 250.0 * light;
      std::memset(p, static_cast<int>(value), 3);
    }
  }
  return picture;
}

// Foreshortened: the rows narrow from full width at the bottom to 85 % at the top, about the
// middle, as a label photographed from below.
Raster Keystone(Raster picture) {
  Raster shaped = testing::SolidRaster(picture.width, picture.height, 255, 255, 255);
  const double middle = picture.width / 2.0;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    const double narrowing = 1.0 - 0.15 * y / picture.height;
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const double sx = middle + (x - middle) / narrowing;
      if (sx < 0 || sx >= picture.width) continue;
      std::memcpy(PixelAt(shaped, x, y), PixelAt(picture, static_cast<std::int32_t>(sx), y), 3);
    }
  }
  return shaped;
}

// The label laid low on a texture of random bars 2 px wide, new in every band of 20 rows: each
// band adds start and stop patterns of its own, more than the symbol's few rows give.
Raster OnStripedTexture(Raster label) {
  constexpr std::int32_t kBand = 20;
  constexpr std::int32_t kBar = 2;
  Raster picture = testing::SolidRaster(label.width + 160, label.height + 480, 255, 255, 255);
  std::minstd_rand bits(11);
  for (std::int32_t band = 0; band < picture.height; band += kBand) {
    for (std::int32_t x0 = 0; x0 < picture.width; x0 += kBar) {
      if (bits() % 2 == 0) continue;
      for (std::int32_t y = band; y < std::min(band + kBand, picture.height); ++y) {
        for (std::int32_t x = x0; x < std::min(x0 + kBar, picture.width); ++x) {
          std::memset(PixelAt(picture, x, y), 0, 3);
        }
      }
    }
  }
  const std::int32_t top = picture.height - label.height - 60;
  for (std::int32_t y = 0; y < label.height; ++y) {
    std::memcpy(PixelAt(picture, 80, top + y), PixelAt(label, 0, y),
                3 * static_cast<std::size_t>(label.width));
  }
  return picture;
}

struct Capability {
  std::string name;
  SymbolRequest symbol;
  DrawRequest draw;
  std::function<Raster(Raster)> degrade;
  std::int32_t expectedTurn;  // the turn of the reading copy, -1 when any
  bool expectRectified = false;
};

SymbolRequest Request(const std::string& text, std::int32_t columns, std::int32_t rows = 0) {
  SymbolRequest request;
  request.data = Bytes(text);
  request.columns = columns;
  request.securityLevel = 2;
  request.rows = rows;
  return request;
}

SymbolRequest Compact(SymbolRequest request) {
  request.compact = true;
  return request;
}

Raster Picture(const Capability& c) {
  const Raster drawn = DrawSymbol(EncodePdf417(c.symbol), c.draw);
  return c.degrade ? c.degrade(drawn) : drawn;
}

class ExtendedCapability : public ::testing::TestWithParam<Capability> {};

TEST_P(ExtendedCapability, TwentyAttemptsFailAndTheExtendedSearchReadsIt) {
  const Capability& c = GetParam();
  const Raster picture = Picture(c);

  ReadOptions exactOptions;
  exactOptions.exact = true;
  const testing::RecordedRead exact = testing::ReadRecorded(picture, exactOptions);
  EXPECT_EQ(exact.First().status, ReadStatus::kNotFound)
      << c.name << ": no longer a case for the search";
  EXPECT_TRUE(exact.extendedAttempts.empty());
  EXPECT_EQ(exact.attempts.size(), static_cast<std::size_t>(kRecognitionAttempts));

  const testing::RecordedRead read = testing::ReadRecorded(picture);
  ASSERT_TRUE(read.Read()) << c.name;
  ASSERT_EQ(read.results.size(), 1u);
  EXPECT_EQ(read.First().payload, c.symbol.data) << c.name;
  EXPECT_EQ(read.attempts.size(), static_cast<std::size_t>(kRecognitionAttempts));
  ASSERT_FALSE(read.extendedAttempts.empty());
  // Reports numbered in order, the last one the read.
  for (std::size_t i = 0; i < read.extendedAttempts.size(); ++i) {
    EXPECT_EQ(read.extendedAttempts[i].index, static_cast<std::int32_t>(i));
  }
  const ExtendedAttempt& last = read.extendedAttempts.back();
  EXPECT_EQ(read.First().extendedAttempt, last.index);
  EXPECT_EQ(last.passStatus, PassCode(PassStatus::kRead));
  EXPECT_GE(last.decodeResult, 0);
  if (c.expectRectified) {
    // Foreshortened columns lean, so the tilt probe may turn the copy upright before the outline
    // is resampled; either route reads what the plain passes could not.
    EXPECT_TRUE(last.rectified || last.angle != 0.0) << c.name;
  }
  if (c.expectedTurn >= 0) {
    EXPECT_EQ(last.turn, c.expectedTurn) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ExtendedCapability,
    ::testing::Values(
        // The copy that reads a picture turned one way is turned back the other way.
        Capability{"quarterTurn",
                   Request("QUARTER TURN", 3),
                   {2, 6, 20},
                   [](Raster r) { return Turn(std::move(r), 1); },
                   270},
        Capability{"halfTurn",
                   Request("UPSIDE DOWN", 3),
                   {2, 6, 20},
                   [](Raster r) { return Turn(std::move(r), 2); },
                   180},
        Capability{"threeQuarterTurn",
                   Request("THREE QUARTERS", 3),
                   {2, 6, 20},
                   [](Raster r) { return Turn(std::move(r), 3); },
                   90},
        // Without a stop pattern: only the one-sided readings after the plain turn's first pass.
        Capability{"compactQuarterTurn",
                   Compact(Request("COMPACT AND SIDEWAYS", 3)),
                   {2, 6, 20},
                   [](Raster r) { return Turn(std::move(r), 1); },
                   270},
        Capability{"mirrored", Request("SEEN IN A MIRROR", 3), {2, 6, 20}, FlipTopToBottom, 0},
        Capability{"modules1px", Request("ONE PIXEL MODULES 0123456789", 6), {1, 3, 10}, {}, 0},
        Capability{"threeRows", Request("SHORT", 4, 3), {2, 2, 2}, {}, 0},
        Capability{"oneColumn", Request("NARROW", 1), {1, 3, 10}, {}, 0},
        Capability{"keystone", Request("FORESHORTENED LABEL", 4), {3, 6, 20}, Keystone, 0, true},
        Capability{
            "busyBackground", Request("ON A BUSY DESK 77", 6), {3, 9, 24}, OnStripedTexture, 0},
        Capability{"gradient",
                   Request("UNEVEN LIGHT ACROSS THE LABEL", 5),
                   {2, 6, 20},
                   DimTowardsTheRight,
                   0}),
    [](const ::testing::TestParamInfo<Capability>& param) { return param.param.name; });

TEST(ExtendedCorrectionTrusted, KeepsADetectionMarginThatGrowsWithTheLevel) {
  struct Case {
    std::int32_t codewords, level, corrections;
    bool trusted;
  };
  for (const Case& c : {
           Case{90, 0, 0, true},    // nothing corrected: the decoder's own checks hold
           Case{90, 0, 1, false},   // level 0 detects only
           Case{90, 1, 2, false},   // the corpus misread: two of two at level 1
           Case{90, 1, 1, false},   // one of two in a 90-codeword symbol is still too likely
           Case{40, 1, 1, true},    // ... in a small symbol it is not
           Case{100, 2, 3, true},   // three of four at level 2
           Case{100, 2, 4, false},  // the whole capacity
           Case{300, 3, 8, true},   // from level 3 on, the whole capacity
           Case{900, 5, 32, true},  // ... and far beyond chance with 64 checks
           Case{90, 9, 1, false},   // no such level
           Case{3, 4, 5, false},    // more corrections than codewords
       }) {
    EXPECT_EQ(ExtendedCorrectionTrusted(c.codewords, c.level, c.corrections), c.trusted)
        << c.codewords << " codewords, level " << c.level << ", " << c.corrections;
  }
}

TEST(ExtendedSearch, PictureReadByTheTwentyAttemptsKeepsItsAttemptsExactly) {
  const Raster picture = DrawSymbol(EncodePdf417(Request("READ AT ONCE", 4)), DrawRequest{});
  ReadOptions exactOptions;
  exactOptions.exact = true;
  const testing::RecordedRead exact = testing::ReadRecorded(picture, exactOptions);
  const testing::RecordedRead extended = testing::ReadRecorded(picture);
  ASSERT_TRUE(exact.Read());
  ASSERT_TRUE(extended.Read());
  ASSERT_EQ(exact.attempts.size(), extended.attempts.size());
  for (std::size_t i = 0; i < exact.attempts.size(); ++i) {
    EXPECT_EQ(exact.attempts[i].attempt, extended.attempts[i].attempt);
    EXPECT_EQ(exact.attempts[i].threshold, extended.attempts[i].threshold);
    EXPECT_EQ(exact.attempts[i].passStatus, extended.attempts[i].passStatus);
    EXPECT_EQ(exact.attempts[i].decodeResult, extended.attempts[i].decodeResult);
  }
  EXPECT_TRUE(extended.extendedAttempts.empty());
  EXPECT_EQ(exact.results, extended.results);
}

TEST(ExtendedSearch, PictureWithoutPatternsMakesNoExtendedAttempt) {
  // Stripes and blotches, but nothing stacked like a symbol's start and stop patterns.
  Raster picture = testing::SolidRaster(300, 200, 230, 230, 230);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      if ((x / 7 + y / 11) % 3 == 0) std::memset(PixelAt(picture, x, y), 40, 3);
    }
  }
  const testing::RecordedRead read = testing::ReadRecorded(picture);
  EXPECT_EQ(read.First().status, ReadStatus::kNotFound);
  EXPECT_TRUE(read.extendedAttempts.empty());
  EXPECT_EQ(read.attempts.size(), static_cast<std::size_t>(kRecognitionAttempts));
}

TEST(ExtendedSearch, CancelledSearchEndsBeforeItsFirstAttempt) {
  const Raster picture =
      Turn(DrawSymbol(EncodePdf417(Request("CANCELLED", 3)), DrawRequest{2, 6, 20}), 1);
  ReadOptions options;
  options.cancel = [] { return true; };
  const testing::RecordedRead read = testing::ReadRecorded(picture, options);
  EXPECT_EQ(read.First().status, ReadStatus::kCancelled);
  EXPECT_TRUE(read.extendedAttempts.empty());
  EXPECT_TRUE(read.First().resultText.empty());
}

TEST(ExtendedSearch, OutlineOnTheTurnedCopyMapsBackOntoTheSymbol) {
  const testing::ModuleRows symbol = EncodePdf417(Request("WHERE IS IT", 3));
  const DrawRequest draw{2, 6, 30};
  for (std::int32_t quarters : {1, 2, 3}) {
    const Raster picture = Turn(DrawSymbol(symbol, draw), quarters);
    ImageBuffer framed = AddWhiteBorder(testing::OwnedImageBuffer(picture));
    ExtendedHooks hooks;
    hooks.decode = [](const CodewordMatrix& matrix, ExtendedDecoded& into) {
      return DecodeCodewords(matrix, into.symbol);
    };
    const ExtendedOutcome outcome =
        RunExtendedSearch(framed, 200, TakePatternCensus(framed, 200), hooks);
    ASSERT_TRUE(outcome.recognized) << quarters;
    // The symbol occupies the framed picture but for the drawing margin and the white frame.
    const double inset = draw.margin + 10 - 1.5;
    for (const PixelPoint& corner : outcome.edgePoints) {
      const RealPoint p = MapToSource(outcome.attempt.transform, outcome.sourceWidth,
                                      outcome.sourceHeight, {corner.x * 1.0, corner.y * 1.0});
      EXPECT_GE(p.x, inset) << quarters;
      EXPECT_GE(p.y, inset) << quarters;
      EXPECT_LE(p.x, framed.width - 1 - inset) << quarters;
      EXPECT_LE(p.y, framed.height - 1 - inset) << quarters;
    }
    ReleaseImageBuffer(framed);
  }
}

}  // namespace
}  // namespace kelvaro
