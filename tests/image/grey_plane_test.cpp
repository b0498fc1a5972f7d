// The grey plane against the in-place binarization it stands in for: the same grey values, the
// same runs, and whole passes that end the same way and leave the same tables behind.
#include "recognizer/image/grey_plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/runs.h"
#include "recognizer/locate/segment_sampling.h"
#include "recognizer/pass/recognition_pass.h"
#include "tests/support/locate_fixtures.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

// Every colour, in rows whose widths leave every length of tail after the vector blocks.
TEST(GreyRow, MatchesGreyValueForEveryColour) {
  std::vector<std::uint8_t> pixels(3 * 256 * 256 * 256 + 64);
  // The index itself is the colour, blue in the high byte and red in the low one: i = 66051, which
  // is 0x010203, gives blue 1, green 2, red 3.
  for (std::size_t i = 0; i < 256 * 256 * 256; ++i) {
    pixels[3 * i] = static_cast<std::uint8_t>(i >> 16);
    pixels[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
    pixels[3 * i + 2] = static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> grey(256 * 256 * 256);
  std::size_t done = 0;
  // Widths run 1, 2, up to 97 and then start again at 1, as 97 % 97 + 1 = 1. Each row begins where
  // the last one ended, so the starting addresses shift as well, and the final row is cut to the
  // colours that remain.
  for (std::size_t width = 1; done < grey.size(); width = width % 97 + 1) {
    const std::size_t n = std::min(width, grey.size() - done);
    GreyRow(pixels.data() + 3 * done, n, grey.data() + done);
    done += n;
  }
  // Counted and checked once at the end, rather than with an assertion for each of the 16,777,216
  // colours.
  std::int64_t mismatches = 0;
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::int32_t expected = GreyValue(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
    if (grey[i] != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

// A picture with every grey level somewhere, so that each threshold splits it differently.
Raster ShadedNoise(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Raster raster = testing::SolidRaster(width, height, 0, 0, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride + 3 * x);
      // The ramp climbs from 0 at the left edge to at most 254 at the right: with width 300, x =
      // 150 gives 127. Each channel then adds its own 0 to 39, capped at 255, so most pixels are
      // not neutral grey.
      const std::uint32_t base = static_cast<std::uint32_t>(x * 255 / width);
      for (std::int32_t c = 0; c < 3; ++c) {
        p[c] = static_cast<std::uint8_t>(
            std::min<std::uint32_t>(255, base + static_cast<std::uint32_t>(random() % 40)));
      }
    }
  }
  return raster;
}

// An object that binarizes in place and one that reads a grey plane of the same picture.
struct TwoReaders {
  PDF417 inPlace;
  PDF417 plane;
  TwoReaders(const Raster& raster, std::uint8_t threshold) {
    testing::PlaceRaster(inPlace, raster);
    testing::PlaceRaster(plane, raster);
    // The plane has to be made while the raster still holds its original colours. From then on
    // Binarize, seeing a plane, keeps these pixels, and the tests compare them with the source to
    // prove it.
    plane.grey = MakeGreyPlane(plane.image);
    SetThreshold(inPlace, threshold);
    SetThreshold(plane, threshold);
    Binarize(inPlace.image, inPlace.grey, inPlace.threshold, inPlace.stop);
    Binarize(plane.image, plane.grey, plane.threshold, plane.stop);  // leaves the raster alone
  }
};

TEST(GreyPlane, GivesTheRunsOfTheBinarizedRaster) {
  const Raster raster = ShadedNoise(300, 90, 5);
  std::mt19937 random(77);
  // Gives multiples of 1/8 from 10 below zero to just under limit + 10, so for a limit of 300 from
  // -10 to 309.875. Segments thus start and end outside the raster too. Eighths are exact in a
  // double, which makes the equality test on the end points below reliable.
  const auto coordinate = [&random](std::int32_t limit) {
    return static_cast<double>(random() % static_cast<std::uint32_t>(8 * (limit + 20))) / 8 - 10;
  };
  for (const int threshold : {0, 20, 99, 127, 128, 180, 235, 253, 254, 255}) {
    SCOPED_TRACE(::testing::Message() << "threshold " << threshold);
    TwoReaders readers(raster, static_cast<std::uint8_t>(threshold));
    EXPECT_EQ(std::memcmp(readers.plane.image.pixels, raster.pixels.data(), raster.pixels.size()),
              0);
    // Starts one row above the raster and ends one row below it, where both readers must still
    // agree.
    for (std::int32_t y = -1; y <= raster.height; ++y) {
      ScanRowRuns(readers.inPlace.Reader(), y);
      ScanRowRuns(readers.plane.Reader(), y);
      ASSERT_EQ(testing::Runs(readers.plane), testing::Runs(readers.inPlace)) << "row " << y;
    }
    for (std::int32_t i = 0; i < 300; ++i) {
      // The initialisers of a declaration are evaluated from left to right, so the seeded draws
      // reach the same coordinates with every compiler.
      const double xs = coordinate(raster.width), ys = coordinate(raster.height);
      const double xe = coordinate(raster.width), ye = coordinate(raster.height);
      // Two equal points do not determine a line.
      if (xs == xe && ys == ye) continue;
      const Line w = LineThroughPoints(xs, ys, xe, ye);
      SampleSegmentRuns(readers.inPlace.Reader(), xs, ys, xe, ye, w);
      SampleSegmentRuns(readers.plane.Reader(), xs, ys, xe, ye, w);
      ASSERT_EQ(testing::Runs(readers.plane), testing::Runs(readers.inPlace))
          << "(" << xs << ", " << ys << ") to (" << xe << ", " << ye << ")";
    }
    // Each call works on the runs left by the one before, beginning with those of the last
    // segment, so a difference would carry forward; the comparison after each call stops at the
    // first. Pixels range over x from -10 to 309 and y from -10 to 99, past every side of the 300
    // × 90 raster.
    for (std::int32_t i = 0; i < 300; ++i) {
      const auto x = static_cast<std::int32_t>(random() % 320) - 10;
      const auto y = static_cast<std::int32_t>(random() % 110) - 10;
      const std::int32_t index = i % 7;
      // The two calls change different objects, so the order in which the macro's arguments are
      // evaluated does not matter.
      ASSERT_EQ(AppendRunPixel(readers.plane.Reader(), index, x, y),
                AppendRunPixel(readers.inPlace.Reader(), index, x, y));
      ASSERT_EQ(testing::Runs(readers.plane), testing::Runs(readers.inPlace));
    }
  }
}

// A drawn symbol lit unevenly and grainy, as a photograph would give it.
Raster PhotographedSymbol(std::int32_t columns, std::int32_t moduleWidth, std::uint32_t seed) {
  const testing::ModuleRows symbol = testing::EncodePdf417(
      {testing::Bytes("Kelvaro grey plane cross-check, a payload long enough for rows."), columns,
       3, 0});
  Raster raster = testing::DrawSymbol(symbol, {moduleWidth, 4 * moduleWidth, 30});
  std::mt19937 random(seed);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    for (std::int32_t x = 0; x < raster.width; ++x) {
      std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride + 3 * x);
      // A ramp of -30 to 29 across the picture plus grain of -20 to 20, so between -50 and 49. One
      // value serves all three channels of a pixel.
      const std::int32_t light =
          60 * x / raster.width - 30 + static_cast<std::int32_t>(random() % 41) - 20;
      // Read before the loop below overwrites p[0]. Ink ends up between 10 and 121 and paper
      // between 140 and 251, the channel tint of up to 12 included, so a threshold between the two
      // can still separate them.
      const std::int32_t base = p[0] == 0 ? 60 : 190;
      for (std::int32_t c = 0; c < 3; ++c) {
        p[c] = static_cast<std::uint8_t>(std::clamp(base + light + 6 * c, 0, 255));
      }
    }
  }
  return raster;
}

// Everything a pass leaves in the object for the decoder or a later pass to see.
void ExpectSameTables(const PDF417& a, const PDF417& b) {
  EXPECT_EQ(testing::Runs(a), testing::Runs(b));
  EXPECT_EQ(a.candidateTable.candidateCount, b.candidateTable.candidateCount);
  // Goes over the whole array and not just candidateCount entries, so what earlier passes left in
  // the unused slots must agree as well.
  for (std::size_t i = 0; i < a.candidateTable.candidates.size(); ++i) {
    const PatternCandidate& p = a.candidateTable.candidates[i];
    const PatternCandidate& q = b.candidateTable.candidates[i];
    EXPECT_TRUE(p.kind == q.kind && p.firstX == q.firstX && p.firstY == q.firstY &&
                p.lastX == q.lastX && p.lastY == q.lastY)
        << "candidate " << i;
  }
  for (std::size_t i = 0; i < a.outline.edgePoints.size(); ++i) {
    EXPECT_EQ(a.outline.edgePoints[i].x, b.outline.edgePoints[i].x) << "edge point " << i;
    EXPECT_EQ(a.outline.edgePoints[i].y, b.outline.edgePoints[i].y) << "edge point " << i;
  }
  // One index serves both arrays, which relies on columnEndsB being at least as long as
  // columnEndsA.
  for (std::size_t i = 0; i < a.columnEnds.columnEndsA.size(); ++i) {
    EXPECT_EQ(a.columnEnds.columnEndsA[i].x, b.columnEnds.columnEndsA[i].x) << "column end " << i;
    EXPECT_EQ(a.columnEnds.columnEndsA[i].y, b.columnEnds.columnEndsA[i].y) << "column end " << i;
    EXPECT_EQ(a.columnEnds.columnEndsB[i].x, b.columnEnds.columnEndsB[i].x) << "column end " << i;
    EXPECT_EQ(a.columnEnds.columnEndsB[i].y, b.columnEnds.columnEndsB[i].y) << "column end " << i;
  }
  EXPECT_EQ(a.matrix.cells, b.matrix.cells);
  EXPECT_EQ(a.samples.lineRows, b.samples.lineRows);
  EXPECT_EQ(a.matrix.rowCount, b.matrix.rowCount);
  EXPECT_EQ(a.matrix.columnCount, b.matrix.columnCount);
  EXPECT_EQ(a.matrix.ecLevel, b.matrix.ecLevel);
  // The samples sit behind a pointer, so their bytes are compared; the pointers themselves differ
  // between the objects.
  EXPECT_EQ(std::memcmp(a.samples.codewordSamples.get(), b.samples.codewordSamples.get(),
                        kCodewordSamplesSize),
            0);
}

// The driver's twenty thresholds, passes one after the other on the same two objects: one
// restored and binarized in place every time, the other reading its grey plane.
TEST(GreyPlane, PassesEndAsWithBinarizingInPlace) {
  // Three grainy symbols of different widths, one clean drawing, and noise with no symbol drawn in
  // it, so that passes that fail are compared too.
  std::vector<Raster> pictures{
      PhotographedSymbol(3, 2, 1), PhotographedSymbol(6, 3, 2), PhotographedSymbol(10, 2, 3),
      testing::DrawSymbol(testing::EncodePdf417({testing::Bytes("clean"), 2, 2, 0}), {3, 9, 20}),
      ShadedNoise(400, 200, 9)};
  std::int32_t successes = 0;
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "picture " << k);
    PDF417 inPlace;
    PDF417 plane;
    plane.image = AddWhiteBorder(testing::OwnedImageBuffer(pictures[k]));
    // An untouched copy of the framed raster: inPlace is restored from it before each pass, and
    // plane is checked against it at the end.
    ImageBuffer pristine{};
    ASSERT_EQ(CopyImageBuffer(plane.image, pristine), 0);
    plane.grey = MakeGreyPlane(plane.image);
    const std::int32_t t0 = EstimateBrightness(plane.image);
    // Steps of ten around the estimate. Values outside 0 to 255 are skipped, since the cast to a
    // byte would wrap them: with t0 = 200 the passes run from 100 to 250, and 260 would otherwise
    // become 4.
    for (std::int32_t t = t0 - 100; t <= t0 + 100; t += 10) {
      if (t < 0 || t > 255) continue;
      SCOPED_TRACE(::testing::Message() << "threshold " << t);
      // The last pass left this raster black and white, so it must be replaced before another
      // threshold is tried. The old block goes first because the copy overwrites the record that
      // points to it.
      ReleaseImageBuffer(inPlace.image);
      ASSERT_EQ(CopyImageBuffer(pristine, inPlace.image), 0);
      SetThreshold(inPlace, static_cast<std::uint8_t>(t));
      SetThreshold(plane, static_cast<std::uint8_t>(t));
      const PassStatus status = RecognitionPass(inPlace, 20, 15);
      // Neither object is reset between thresholds, so both must go through the same passes in the
      // same order for their tables to stay comparable.
      EXPECT_EQ(RecognitionPass(plane, 20, 15), status);
      if (status == PassStatus::kRead) ++successes;
      ExpectSameTables(plane, inPlace);
    }
    EXPECT_EQ(std::memcmp(plane.image.pixels, pristine.pixels,
                          static_cast<std::size_t>(pristine.stride * pristine.height)),
              0)
        << "the grey plane's raster must stay as it was framed";
    ReleaseImageBuffer(pristine);
  }
  EXPECT_GT(successes, 0) << "no pass read a symbol: the tables compared were only the early ones";
}

}  // namespace
}  // namespace kelvaro
