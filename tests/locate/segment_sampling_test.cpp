#include "recognizer/locate/segment_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "recognizer/image/float_conversion.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/locate/runs.h"
#include "tests/support/locate_fixtures.h"

namespace kelvaro {
namespace {

struct Pixel {
  std::int32_t x, y;
  bool operator==(const Pixel&) const = default;
};

// Each pixel a colour of its own run: a checkerboard makes neighbours alternate, and a marker
// image records the order in which SampleSegmentRuns visited them.
std::vector<Pixel> VisitedPixels(std::int32_t width, std::int32_t height, double xs, double ys,
                                 double xe, double ye, const Line& w) {
  std::vector<Pixel> visited;
  // Sample the same segment once per candidate pixel, with only that pixel dark: it shows up as
  // the single dark run at its sampling index. Small rasters keep this cheap.
  PDF417 object;
  std::vector<std::pair<std::int32_t, Pixel>> order;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      testing::PlaceRaster(object, testing::TwoToneRaster(width, height, [x, y](auto px, auto py) {
                             return px == x && py == y;
                           }));
      SampleSegmentRuns(object.Reader(), xs, ys, xe, ye, w);
      std::int32_t position = 0;
      for (std::int32_t k = 0; k < object.runs.runCount; ++k) {
        if (object.runs.runDark[static_cast<std::size_t>(k)] == 1) {
          order.emplace_back(position, Pixel{x, y});
        }
        position += object.runs.runLengths[static_cast<std::size_t>(k)];
      }
    }
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, pixel] : order) visited.push_back(pixel);
  return visited;
}

std::int32_t SampledLength(std::int32_t width, std::int32_t height, double xs, double ys, double xe,
                           double ye, const Line& w) {
  PDF417 object;
  testing::PlaceRaster(object,
                       testing::TwoToneRaster(width, height, [](auto, auto) { return false; }));
  object.runs.runCount = 9;
  SampleSegmentRuns(object.Reader(), xs, ys, xe, ye, w);
  return object.runs.runCount == 0 ? 0 : object.runs.runLengths[0];
}

TEST(SampleSegmentRuns, StartsOneStepBeforeAndEndsAtTheFarEnd) {
  struct Case {
    const char* name;
    double xs, ys, xe, ye;
    Line w;
    std::vector<Pixel> expected;
  };
  for (const Case& c : {
           Case{"x-major forward",
                10.0,
                20.0,
                14.0,
                20.0,
                {1, 0, 20},
                {{9, 20}, {10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}},
           Case{"x-major backward",
                14.0,
                20.0,
                12.0,
                20.0,
                {1, 0, 20},
                {{15, 20}, {14, 20}, {13, 20}, {12, 20}}},
           Case{"y-major truncates",
                5.0,
                10.3,
                5.0,
                14.7,
                {2, 0, 5},
                {{5, 9}, {5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 14}}},
           Case{"y-major backward",
                5.0,
                14.7,
                5.0,
                12.2,
                {2, 0, 5},
                {{5, 15}, {5, 14}, {5, 13}, {5, 12}}},
           Case{"x-major rounds the slope",
                2.0,
                1.0,
                6.0,
                3.0,
                {1, 0.5, 0},
                {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}}},  // 0.5 and 2.5 round down
           Case{"a single point", 8.0, 20.0, 8.0, 20.0, {1, 0, 20}, {{7, 20}, {8, 20}}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisitedPixels(24, 24, c.xs, c.ys, c.xe, c.ye, c.w), c.expected);
  }
}

TEST(SampleSegmentRuns, EndsAtTheRasterEdge) {
  struct Case {
    const char* name;
    double xs, ys, xe, ye;
    Line w;
    std::int32_t length;
  };
  for (const Case& c : {
           Case{"first pixel outside", 0.0, 5.0, 6.0, 5.0, {1, 0, 5}, 0},    // x = -1 first
           Case{"first pixel beyond", 9.5, 5.0, 6.0, 5.0, {1, 0, 5}, 0},     // 10.5 rounds to 10
           Case{"runs off the right", 6.0, 5.0, 30.0, 5.0, {1, 0, 5}, 5},    // x = 5 … 9
           Case{"runs off the top", 3.0, 7.0, 3.0, 30.0, {2, 0, 3}, 4},      // y = 6 … 9
           Case{"line leaves the rows", 2.0, 8.0, 9.0, 12.0, {1, 1, 6}, 3},  // y = 7, 8, 9
           // NaN is not ≥ the start, so the walk goes left and stops where NaN rounds, at 0.
           Case{"NaN far end", 4.0, 5.0, std::nan(""), 5.0, {1, 0, 5}, 5},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SampledLength(10, 10, c.xs, c.ys, c.xe, c.ye, c.w), c.length);
  }
}

// A start point too large for its steps to move would otherwise sample one pixel forever.
TEST(SampleSegmentRuns, StuckCoordinatesEnd) {
  const double huge = 1e300;  // every step converts to the same pixel
  for (const std::int32_t length : {SampledLength(10, 10, huge, 5.0, 3.0, 5.0, {1, 0, 5}),
                                    SampledLength(10, 10, 3.0, huge, 3.0, 3.0, {2, 0, 3})}) {
    EXPECT_GT(length, 0);
    EXPECT_LE(length, 12);  // no more steps than a walk across the raster could take
  }
}

TEST(SampleSegmentRuns, StopsWhenTheRunTableIsFull) {
  PDF417 object;
  testing::PlaceRaster(object,
                       testing::TwoToneRaster(1400, 2, [](auto x, auto) { return x % 2 == 1; }));
  SampleSegmentRuns(object.Reader(), 1.0, 1.0, 1399.0, 1.0, {1, 0, 1});
  EXPECT_EQ(object.runs.runCount, kMaxRuns);
  EXPECT_EQ(object.runs.runLengths[kMaxRuns - 1], 1);
}

// The walk written out step by step, each pixel through AppendRunPixel: the specialised walk
// must sample exactly these pixels, in this order, into exactly these runs.
std::vector<std::pair<std::int32_t, std::uint8_t>> AppendedAlongSegment(PDF417& object, double xs,
                                                                        double ys, double xe,
                                                                        double ye, const Line& w) {
  const bool xMajor = w.orientation == 1;
  const double start = xMajor ? xs : ys;
  const double end = xMajor ? xe : ye;
  const double s = end >= start ? 1.0 : -1.0;
  const auto toPixel = [xMajor](double v) {
    return xMajor ? RoundToNearest(v) : TruncateToInt32(v);
  };
  object.runs.runCount = 0;
  for (std::int32_t g = -1; g < 100000; ++g) {
    const std::int32_t major = toPixel(start + s * g);
    if (major == toPixel(end + s)) break;
    const std::int32_t minor = RoundToNearest(w.slope * major + w.intercept);
    const std::int32_t x = xMajor ? major : minor;
    const std::int32_t y = xMajor ? minor : major;
    if (AppendRunPixel(object.Reader(), g + 1, x, y) >= kRunTableFull) break;
  }
  return testing::Runs(object);
}

// A picture of random bytes.
Picture GreyShades(std::int32_t width, std::int32_t height, std::mt19937& random) {
  Picture raster = testing::TwoToneRaster(width, height, [](auto, auto) { return false; });
  for (std::uint8_t& byte : raster.pixels) byte = static_cast<std::uint8_t>(random() % 256);
  return raster;
}

// 2000 segments drawn by `coordinate` across `raster`, each walked and appended pixel by pixel;
// false after more than five disagreements.
template <typename Coordinate>
bool WalksAgreeWithAppending(const char* name, const Picture& raster, bool onGreyPlane,
                             Coordinate& coordinate) {
  PDF417 object;
  testing::PlaceRaster(object, raster);
  if (onGreyPlane) {
    object.grey = MakeGreyPlane(object.image);
    object.threshold = 118;
  }
  std::int32_t mismatches = 0;
  for (std::int32_t i = 0; i < 2000; ++i) {
    const double xs = coordinate(raster.width);
    const double ys = coordinate(raster.height);
    const double xe = coordinate(raster.width);
    const double ye = coordinate(raster.height);
    // Mostly the carrying line as the callers build it; some with steep or odd lines too.
    Line w = xs == xe && ys == ye ? Line{1, 0.0, ys} : LineThroughPoints(xs, ys, xe, ye);
    if (i % 5 == 0)
      w = Line{1 + static_cast<std::int32_t>(i % 2), coordinate(8) / 2, coordinate(50)};
    const auto expected = AppendedAlongSegment(object, xs, ys, xe, ye, w);
    object.runs.runCount = 7;
    SampleSegmentRuns(object.Reader(), xs, ys, xe, ye, w);
    if (testing::Runs(object) != expected) {
      ++mismatches;
      ADD_FAILURE() << name << ": (" << xs << ", " << ys << ") to (" << xe << ", " << ye
                    << ") along {" << w.orientation << ", " << w.slope << ", " << w.intercept
                    << "}";
    }
    if (mismatches > 5) return false;
  }
  return true;
}

TEST(SampleSegmentRuns, AgreesWithAppendingEveryPixel) {
  std::mt19937 random(4172);
  // Quarters hit the exact halves that rounding treats specially; others lie a hair from a
  // half or a whole, where one addition's error decides, or anywhere, or far out.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double hairs[] = {0.0, 1e-15, 0x1p-40, 0x1p-21, 0x1p-19, 1e-4};
  std::int32_t draw = 0;
  const auto coordinate = [&](std::int32_t limit) {
    const double whole = static_cast<double>(static_cast<std::int32_t>(
                             random() % static_cast<std::uint32_t>(limit + 40))) -
                         20;
    const double hair = hairs[random() % 6] * (random() % 2 == 0 ? 1 : -1);
    switch (draw++ % 5) {
      case 0:
        return whole + static_cast<double>(random() % 4) / 4;
      case 1:
        return whole + 0.5 + hair;
      case 2:
        return whole + hair;
      case 3:
        return whole + unit(random);
      default:
        // Beyond 2^31 the conversion wraps, and 2^32 + x wraps back onto the raster.
        switch (random() % 8) {
          case 0:
            return 0x1p30 + whole + unit(random);
          case 1:
            return 0x1p32 + whole + unit(random);
          case 2:
            return -0x1p32 + whole + static_cast<double>(random() % 4) / 4;
          default:
            return whole / 7;
        }
    }
  };
  struct Named {
    const char* name;
    Picture raster;
  };
  const std::vector<Named> pictures{
      {"noise",
       testing::TwoToneRaster(300, 200, [&random](auto, auto) { return random() % 3 == 0; })},
      {"stripes",
       testing::TwoToneRaster(300, 200, [](auto x, auto y) { return (x / 3 + y / 5) % 2; })},
      // Alternating pixels fill the run table before either edge of the raster is reached.
      {"wide", testing::TwoToneRaster(3000, 3, [](auto x, auto) { return x % 2 == 1; })},
      {"tall", testing::TwoToneRaster(3, 3000, [](auto, auto y) { return y % 2 == 1; })},
      // Shallow lines across a wide raster stay in one row for long stretches, whose ends the
      // walk finds without visiting every pixel's row.
      {"shallow",
       testing::TwoToneRaster(1500, 40,
                              [&random](auto x, auto) {
                                return (static_cast<unsigned long>(x) + random() % 5) % 7 < 3;
                              })},
      // Bars from 1 to 70 pixels wide: runs that end anywhere in a block read at once, fill one
      // whole or cross several.
      {"bars", testing::TwoToneRaster(2000, 60,
                                      [](auto x, auto y) {
                                        return ((x + 3 * y) * 7 / 13 + x * x / 997 % 71) % 2 == 0;
                                      })},
      // Every byte its own grey: the raster's test reads only the first byte, a grey plane the
      // weighted grey of all three.
      {"shades", GreyShades(1200, 50, random)},
  };
  for (const Named& picture : pictures) {
    for (const bool onGreyPlane : {false, true}) {
      SCOPED_TRACE(onGreyPlane ? "grey plane" : "raster");
      if (!WalksAgreeWithAppending(picture.name, picture.raster, onGreyPlane, coordinate)) return;
    }
  }
}

}  // namespace
}  // namespace kelvaro
