#include "recognizer/locate/runs.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "recognizer/image/grey_plane.h"
#include "tests/support/locate_fixtures.h"

namespace kelvaro {
namespace {

using RunList = std::vector<std::pair<std::int32_t, std::uint8_t>>;
using testing::Runs;

TEST(ScanRowRuns, SplitsRowsIntoAlternatingRuns) {
  struct Case {
    std::string row;
    RunList expected;
  };
  for (const Case& c : {
           Case{"..........", {{10, 0}}},
           Case{"##########", {{10, 1}}},
           Case{"##..#", {{2, 1}, {2, 0}, {1, 1}}},
           Case{".#.", {{1, 0}, {1, 1}, {1, 0}}},
       }) {
    PDF417 object;
    testing::PlaceRaster(object, testing::RasterFromRows({c.row}));
    ScanRowRuns(object.Reader(), 0);
    EXPECT_EQ(Runs(object), c.expected) << c.row;
  }
}

TEST(ScanRowRuns, StopsAtTheLastRunTheTableHolds) {
  for (const std::int32_t width : {1280, 1281, 1500}) {
    PDF417 object;
    testing::PlaceRaster(object, testing::TwoToneRaster(width, 1, [](std::int32_t x, std::int32_t) {
                           return x % 2 == 0;
                         }));
    // A sentinel just beyond the used part shows whether the row went on being sampled.
    object.runs.runLengths[1279] = -7;
    ScanRowRuns(object.Reader(), 0);
    ASSERT_EQ(object.runs.runCount, kMaxRuns) << width;
    EXPECT_EQ(object.runs.runLengths[1279], 1) << width;
    EXPECT_EQ(object.runs.runDark[1279], 0) << width;
  }
}

// The row scan walks the bytes itself, 32 pixels a block where it can; it must give what
// appending pixel by pixel gives, on the raster and on a grey plane, for runs of one pixel to
// runs longer than several blocks.
TEST(ScanRowRuns, AgreesWithAppendingEveryPixel) {
  std::mt19937 random(417);
  struct Kind {
    const char* name;
    std::function<bool(std::int32_t)> dark;
  };
  const std::vector<Kind> kinds{
      {"one in two", [&random](std::int32_t) { return random() % 2 == 0; }},
      {"one in five", [&random](std::int32_t) { return random() % 5 == 0; }},
      {"bars 1 to 70 wide",
       [](std::int32_t x) { return (x * 7 / 13 + x * x / 997 % 71) % 2 == 0; }},
      {"one change in 90", [&random](std::int32_t) { return random() % 90 == 0; }},
  };
  for (const std::int32_t width : {1, 2, 7, 31, 32, 33, 64, 1279, 1280, 1281, 2600}) {
    for (const Kind& kind : kinds) {
      for (const bool onGreyPlane : {false, true}) {
        PDF417 object;
        Picture raster =
            testing::TwoToneRaster(width, 1, [&](auto x, auto) { return kind.dark(x); });
        // On the plane the grey values decide: shades on both sides of its threshold, half of
        // them next to it (grey 119 is dark at threshold 119, grey 120 light).
        if (onGreyPlane) {
          for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = raster.pixels.data() + 3 * x;
            const bool near = random() % 2 == 0;
            const auto shade = static_cast<std::uint8_t>(
                p[0] == 0 ? (near ? 120 : random() % 121) : (near ? 121 : 121 + random() % 135));
            p[0] = p[1] = p[2] = shade;
          }
        }
        testing::PlaceRaster(object, raster);
        if (onGreyPlane) {
          object.grey = MakeGreyPlane(object.image);
          object.threshold = 119;
        }
        object.runs.runCount = 0;
        for (std::int32_t x = 0; x < width; ++x) {
          if (AppendRunPixel(object.Reader(), x, x, 0) == kRunTableFull) break;
        }
        const RunList appended = Runs(object);
        ScanRowRuns(object.Reader(), 0);
        EXPECT_EQ(Runs(object), appended)
            << "width " << width << ", " << kind.name << (onGreyPlane ? ", grey plane" : "");
      }
    }
  }
}

TEST(ScanRowRuns, RowOutsideTheRasterLeavesAnEmptyTable) {
  PDF417 object;
  testing::PlaceRaster(object, testing::RasterFromRows({"#.#", "..."}));
  object.runs.runCount = 5;
  for (const std::int32_t y : {-1, 2}) {
    ScanRowRuns(object.Reader(), y);
    EXPECT_EQ(object.runs.runCount, 0) << y;
  }
}

TEST(AppendRunPixel, StatusesAndTheirEffectOnTheTable) {
  PDF417 object;
  // Row 0 "#..", row 1 "..#".
  testing::PlaceRaster(object, testing::RasterFromRows({"#..", "..#"}));
  object.runs.runCount = 0;
  struct Step {
    std::int32_t index, x, y;
    std::int32_t status;
    RunList after;
  };
  for (const Step& s : {
           Step{0, -1, 0, kRunPixelNegative, {}},  // outside at index 0: still no table
           Step{0, 3, 0, kRunPixelBeyond, {}}, Step{0, 0, 0, kRunTableStarted, {{1, 1}}},
           Step{1, 1, 0, kRunPixelAdded, {{1, 1}, {1, 0}}},
           Step{2, 0, 1, kRunPixelAdded, {{1, 1}, {2, 0}}},
           Step{3, 0, -1, kRunPixelNegative, {{1, 1}, {2, 0}}},
           Step{3, 0, 2, kRunPixelBeyond, {{1, 1}, {2, 0}}},
           Step{3, 2, 1, kRunPixelAdded, {{1, 1}, {2, 0}, {1, 1}}},
           Step{0, 1, 1, kRunTableStarted, {{1, 0}}},  // index 0 always starts over
       }) {
    SCOPED_TRACE(::testing::Message() << "index " << s.index << " at " << s.x << "," << s.y);
    EXPECT_EQ(AppendRunPixel(object.Reader(), s.index, s.x, s.y), s.status);
    EXPECT_EQ(Runs(object), s.after);
  }
}

// Callers that keep going after the full status, or continue an empty table, must still stay
// inside the table.
TEST(AppendRunPixel, MisusedTablesStayInBounds) {
  PDF417 object;
  testing::PlaceRaster(object, testing::RasterFromRows({"#."}));
  object.runs.runCount = kMaxRuns;
  object.runs.runDark[kMaxRuns - 1] = 1;
  object.runs.runLengths[kMaxRuns - 1] = 4;
  EXPECT_EQ(AppendRunPixel(object.Reader(), 5, 1, 0), kRunTableFull);  // a new run would not fit
  EXPECT_EQ(object.runs.runCount, kMaxRuns);
  EXPECT_EQ(AppendRunPixel(object.Reader(), 6, 0, 0), kRunPixelAdded);  // the last run still grows
  EXPECT_EQ(object.runs.runLengths[kMaxRuns - 1], 5);

  object.runs.runCount = 0;
  EXPECT_EQ(AppendRunPixel(object.Reader(), 3, 1, 0), kRunPixelAdded);  // no table yet: opens one
  EXPECT_EQ(Runs(object), (RunList{{1, 0}}));
}

}  // namespace
}  // namespace kelvaro
