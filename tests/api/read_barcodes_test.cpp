// The library's entry as a caller meets it: the same reading from every kind of picture view,
// where the symbol lies, and how a read ends when it reads nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "recognizer/image/rotate_upright.h"
#include "recognizer/search/attempt_schedule.h"
#include "tests/support/picture_views.h"
#include "tests/support/raster_read.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::Bytes;
using testing::DrawRequest;
using testing::DrawSymbol;
using testing::EncodePdf417;
using testing::LayOut;
using testing::SymbolRequest;
using testing::ViewLayout;

struct Attempt {
  std::int32_t attempt, threshold, passStatus, decodeResult;
  friend bool operator==(const Attempt&, const Attempt&) = default;
};

Attempt Of(const AttemptReport& r) {
  return {r.attempt, r.threshold, r.passStatus, r.passStatus == 0 ? r.decodeResult : 0};
}

Raster SymbolPicture(const std::string& data, std::int32_t columns, std::int32_t level,
                     const DrawRequest& draw) {
  SymbolRequest request;
  request.data = Bytes(data);
  request.columns = columns;
  request.securityLevel = level;
  return DrawSymbol(EncodePdf417(request), draw);
}

// A dim, low-contrast picture: its symbol is read only after some attempts have failed.
Raster Dimmed(Raster raster) {
  for (std::uint8_t& byte : raster.pixels) byte = static_cast<std::uint8_t>(70 + byte / 5);
  return raster;
}

TEST(ReadBarcodes, ReadsAlikeFromEveryKindOfView) {
  const std::vector<Raster> pictures = {
      SymbolPicture("Kelvaro reads every layout 0123456789", 4, 2, DrawRequest{2, 6, 12}),
      Dimmed(SymbolPicture("LOW CONTRAST", 3, 3, DrawRequest{3, 9, 16})),
  };
  for (const Raster& picture : pictures) {
    // The raster as a picture export delivers it, seen where it lies.
    const testing::RecordedRead exported = testing::ReadRecorded(picture);
    ASSERT_TRUE(exported.Read());
    std::vector<Attempt> exportedAttempts;
    for (const AttemptReport& r : exported.attempts) exportedAttempts.push_back(Of(r));

    for (const ViewLayout& layout : {
             ViewLayout{PixelFormat::kBgrBottomUp, 0, false},
             ViewLayout{PixelFormat::kBgr, 2, false},
             ViewLayout{PixelFormat::kRgb, 0, true},
             ViewLayout{PixelFormat::kRgba, 4, false},
             ViewLayout{PixelFormat::kBgra, 0, true},
             ViewLayout{PixelFormat::kGrey8, 1, false},
         }) {
      const testing::HeldPicture held = LayOut(picture, layout);
      std::vector<Attempt> attempts;
      ReadOptions options;
      options.onAttempt = [&](const AttemptReport& r) { attempts.push_back(Of(r)); };
      const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
      const std::string where = "format " + std::to_string(static_cast<int>(layout.format));
      ASSERT_EQ(results.size(), 1u) << where;
      const ReadResult& result = results[0];
      EXPECT_EQ(result.status, ReadStatus::kRead) << where;
      EXPECT_EQ(result.resultText, exported.First().resultText) << where;
      EXPECT_EQ(result.payload, exported.First().payload) << where;
      EXPECT_EQ(attempts, exportedAttempts) << where;
      EXPECT_EQ(result.attempt, exportedAttempts.back().attempt) << where;
      EXPECT_EQ(result.threshold, exportedAttempts.back().threshold) << where;
    }
  }
}

// Without a symbol the twenty attempts run their whole schedule from the picture's brightness,
// and one too small for the scan rows is refused by every pass.
TEST(ReadBarcodes, PictureWithoutASymbolRunsTheWholeSchedule) {
  struct Case {
    const char* name;
    Raster picture;
    std::vector<std::int32_t> thresholds;
    PassStatus passStatus;
  };
  for (const Case& c : {
           // 19 x 19 framed is 39 x 39: the row step of 20 exceeds half of it.
           Case{"tiny", testing::SolidRaster(19, 19, 0, 0, 0), {}, PassStatus::kBadArguments},
           // All white: t0 255, so the first five thresholds meet the upper bound.
           Case{"white",
                testing::SolidRaster(60, 60, 255, 255, 255),
                {235, 235, 235, 235, 235, 225, 235, 215, 235, 205,
                 235, 195, 235, 185, 235, 175, 235, 165, 235, 155},
                PassStatus::kNoCandidates},
       }) {
    const testing::RecordedRead read = testing::ReadRecorded(c.picture);
    EXPECT_EQ(read.First().status, ReadStatus::kNotFound) << c.name;
    ASSERT_EQ(read.attempts.size(), static_cast<std::size_t>(kRecognitionAttempts)) << c.name;
    std::vector<std::int32_t> thresholds;
    for (const AttemptReport& report : read.attempts) {
      EXPECT_EQ(report.passStatus, PassCode(c.passStatus))
          << c.name << " attempt " << report.attempt;
      thresholds.push_back(report.threshold);
    }
    if (!c.thresholds.empty()) {
      EXPECT_EQ(thresholds, c.thresholds) << c.name;
    }
    EXPECT_TRUE(read.extendedAttempts.empty()) << c.name;
  }
}

TEST(ReadBarcodes, ResultTellsWhereTheSymbolLiesAndItsDimensions) {
  struct Case {
    const char* data;
    std::int32_t columns, level;
    DrawRequest draw;
  };
  for (const Case& c : {
           Case{"CORNERS", 2, 1, DrawRequest{2, 6, 20}},
           Case{"A wider symbol at level five, three pixels a module", 6, 5, DrawRequest{3, 9, 33}},
           Case{"0123456789012345678901234567890123456789", 3, 0, DrawRequest{4, 10, 47}},
       }) {
    SymbolRequest request;
    request.data = Bytes(c.data);
    request.columns = c.columns;
    request.securityLevel = c.level;
    const testing::ModuleRows symbol = EncodePdf417(request);
    const Raster picture = DrawSymbol(symbol, c.draw);
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    const std::vector<ReadResult> results = ReadBarcodes(held.view);
    ASSERT_EQ(results.size(), 1u);
    const ReadResult& result = results[0];
    ASSERT_EQ(result.status, ReadStatus::kRead) << c.data;
    EXPECT_EQ(result.payload, Bytes(c.data));
    EXPECT_EQ(result.text, std::string(c.data));
    EXPECT_EQ(result.rows, symbol.rows) << c.data;
    EXPECT_EQ(result.columns, symbol.columns) << c.data;
    EXPECT_EQ(result.ecLevel, symbol.securityLevel) << c.data;
    EXPECT_EQ(result.errorsCorrected, 0);

    // The symbol's outer corners as drawn, top-left origin: the start pattern's first and the
    // stop pattern's last pixels on the top and bottom rows.
    const std::int32_t m = c.draw.margin;
    const std::int32_t right = m + symbol.width * c.draw.moduleWidth - 1;
    const std::int32_t bottom = m + symbol.rows * c.draw.rowHeight - 1;
    const std::array<Point, 4> drawn = {Point{m, m}, Point{right, m}, Point{right, bottom},
                                        Point{m, bottom}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(result.corners[i].x, drawn[i].x, 1) << c.data << " corner " << i;
      EXPECT_NEAR(result.corners[i].y, drawn[i].y, 1) << c.data << " corner " << i;
    }
  }
}

// Pixel (x, y) of a picture counted from its top left.
std::uint8_t* PictureAt(Raster& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels.data() + static_cast<std::ptrdiff_t>(raster.height - 1 - y) * raster.stride +
         3 * x;
}

// An upright picture turned clockwise by quarter turns as shown, or mirrored top to bottom.
struct Placement {
  std::int32_t quarters = 0;
  bool mirrored = false;
  std::int32_t width = 0;  // of the upright picture
  std::int32_t height = 0;
  // Where the upright picture's point lands.
  Point Moved(Point p) const {
    if (mirrored) return Point{p.x, height - 1 - p.y};
    for (std::int32_t q = 0; q < quarters; ++q) {
      const std::int32_t across = q % 2 == 0 ? height : width;
      p = Point{across - 1 - p.y, p.x};
    }
    return p;
  }
  Raster Placed(Raster& upright) const {
    const bool sideways = quarters % 2 == 1;
    Raster picture =
        testing::SolidRaster(sideways ? height : width, sideways ? width : height, 255, 255, 255);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const Point to = Moved(Point{x, y});
        std::memcpy(PictureAt(picture, to.x, to.y), PictureAt(upright, x, y), 3);
      }
    }
    return picture;
  }
};

// The drawn symbol's outer corners, top-left origin: the first and last dark modules' outer
// pixels on its top and bottom rows.
std::array<Point, 4> DrawnCorners(const testing::ModuleRows& symbol, const DrawRequest& draw) {
  const std::int32_t m = draw.margin;
  const std::int32_t right = m + symbol.width * draw.moduleWidth - 1;
  const std::int32_t bottom = m + symbol.rows * draw.rowHeight - 1;
  return {Point{m, m}, Point{right, m}, Point{right, bottom}, Point{m, bottom}};
}

TEST(ReadBarcodes, CornersOfATurnedSymbolKeepItsOwnOrder) {
  SymbolRequest request;
  request.data = Bytes("TURNED CORNERS");
  request.columns = 3;
  request.securityLevel = 2;
  const DrawRequest draw{2, 6, 20};
  const testing::ModuleRows symbol = EncodePdf417(request);
  Raster upright = DrawSymbol(symbol, draw);
  const std::array<Point, 4> drawn = DrawnCorners(symbol, draw);
  struct Case {
    const char* name;
    std::int32_t quarters;  // clockwise as shown
    bool mirrored;          // top to bottom
  };
  for (const Case& c : {Case{"quarter turn", 1, false}, Case{"half turn", 2, false},
                        Case{"three quarters", 3, false}, Case{"mirrored", 0, true}}) {
    const Placement placement{c.quarters, c.mirrored, upright.width, upright.height};
    const Raster picture = placement.Placed(upright);
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    const std::vector<ReadResult> results = ReadBarcodes(held.view);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, ReadStatus::kRead) << c.name;
    EXPECT_GE(results[0].extendedAttempt, 0) << c.name;
    for (std::size_t i = 0; i < 4; ++i) {
      // A mirrored symbol's corners come higher ones first: its last row's ends.
      const Point expected = placement.Moved(drawn[c.mirrored ? 3 - i : i]);
      EXPECT_NEAR(results[0].corners[i].x, expected.x, 1) << c.name << " corner " << i;
      EXPECT_NEAR(results[0].corners[i].y, expected.y, 1) << c.name << " corner " << i;
    }
  }
}

// A compact symbol ends in a one-module bar after its last data column: its right corners lie
// there, not where a whole symbol's right indicator and stop pattern would end.
TEST(ReadBarcodes, CompactSymbolCornersLieOnTheSymbolInsideThePicture) {
  struct Case {
    const char* data;
    std::int32_t columns, level;
    DrawRequest draw;
    std::int32_t quarters;
  };
  for (const Case& c : {
           // One column, rows two pixels high, a narrow margin.
           Case{"COMPACT", 1, 2, DrawRequest{2, 2, 10}, 0},
           Case{"COMPACT", 1, 2, DrawRequest{2, 2, 10}, 2},
           Case{"A compact symbol of four columns", 4, 3, DrawRequest{2, 6, 20}, 0},
           Case{"A compact symbol of four columns", 4, 3, DrawRequest{2, 6, 20}, 2},
           Case{"A compact symbol of four columns", 4, 3, DrawRequest{2, 6, 20}, 1},
           Case{"A compact symbol of four columns", 4, 3, DrawRequest{2, 6, 20}, 3},
           Case{"Three pixels a module, level five, compact form", 3, 5, DrawRequest{3, 9, 12}, 0},
           Case{"Three pixels a module, level five, compact form", 3, 5, DrawRequest{3, 9, 12}, 2},
       }) {
    SymbolRequest request;
    request.data = Bytes(c.data);
    request.columns = c.columns;
    request.securityLevel = c.level;
    request.compact = true;
    const testing::ModuleRows symbol = EncodePdf417(request);
    Raster upright = DrawSymbol(symbol, c.draw);
    const Placement placement{c.quarters, false, upright.width, upright.height};
    const Raster picture = placement.Placed(upright);
    const std::string name = std::string(c.data) + ", " + std::to_string(90 * c.quarters) + "°, " +
                             std::to_string(picture.width) + " × " + std::to_string(picture.height);
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    const std::vector<ReadResult> results = ReadBarcodes(held.view);
    ASSERT_EQ(results.size(), 1u) << name;
    ASSERT_EQ(results[0].status, ReadStatus::kRead) << name;
    EXPECT_EQ(results[0].payload, Bytes(c.data)) << name;
    EXPECT_TRUE(results[0].compact) << name;
    const std::array<Point, 4> drawn = DrawnCorners(symbol, c.draw);
    for (std::size_t i = 0; i < 4; ++i) {
      const Point corner = results[0].corners[i];
      EXPECT_TRUE(corner.x >= 0 && corner.x < picture.width && corner.y >= 0 &&
                  corner.y < picture.height)
          << name << " corner " << i << " at " << corner.x << ", " << corner.y;
      const Point expected = placement.Moved(drawn[i]);
      EXPECT_NEAR(corner.x, expected.x, c.draw.moduleWidth) << name << " corner " << i;
      EXPECT_NEAR(corner.y, expected.y, c.draw.moduleWidth) << name << " corner " << i;
    }
  }
}

// A whole symbol whose stop side is not found is read from its start side; its right corners
// lie where it ends: after its stop pattern while that is dark, or after its last data column
// when everything beyond is lost.
TEST(ReadBarcodes, CornersOfAWholeSymbolReadFromItsStartSideAlone) {
  SymbolRequest request;
  request.data = Bytes("READ FROM THE START SIDE 0123456789");
  request.columns = 4;
  request.securityLevel = 3;
  const DrawRequest draw{2, 6, 20};
  const testing::ModuleRows symbol = EncodePdf417(request);
  const std::int32_t m = draw.margin;
  const std::int32_t mw = draw.moduleWidth;
  // First pixels of the right indicator and of the stop pattern, and the symbol's last one.
  const std::int32_t indicator = m + (2 + symbol.columns) * 17 * mw;
  const std::int32_t stop = indicator + 17 * mw;
  const std::int32_t right = m + symbol.width * mw - 1;
  struct Case {
    const char* name;
    std::int32_t paintFrom, paintTo;  // columns of pixels painted over on every row
    std::uint8_t value;
    std::int32_t expectedRight;
  };
  for (const Case& c : {
           Case{"stop pattern inked solid", stop, right + 1, 0, right},
           Case{"right indicator and stop pattern lost", indicator, right + 1, 255, indicator - 1},
       }) {
    Raster picture = DrawSymbol(symbol, draw);
    for (std::int32_t y = 0; y < picture.height; ++y) {
      for (std::int32_t x = c.paintFrom; x < c.paintTo; ++x) {
        std::memset(PictureAt(picture, x, y), c.value, 3);
      }
    }
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    const std::vector<ReadResult> results = ReadBarcodes(held.view);
    ASSERT_EQ(results.size(), 1u) << c.name;
    ASSERT_EQ(results[0].status, ReadStatus::kRead) << c.name;
    EXPECT_EQ(results[0].payload, request.data) << c.name;
    EXPECT_GE(results[0].extendedAttempt, 0) << c.name;
    EXPECT_FALSE(results[0].compact) << c.name;
    const std::array<Point, 4> drawn = DrawnCorners(symbol, draw);
    for (std::size_t i = 0; i < 4; ++i) {
      const Point expected{i == 1 || i == 2 ? c.expectedRight : drawn[i].x, drawn[i].y};
      EXPECT_NEAR(results[0].corners[i].x, expected.x, mw) << c.name << " corner " << i;
      EXPECT_NEAR(results[0].corners[i].y, expected.y, mw) << c.name << " corner " << i;
    }
  }
}

// The copy that was read, as the result tells it and as its extended attempt was reported: a
// picture turned a quarter clockwise is read from a copy turned three quarters further. A
// mirrored symbol may be read from an unmirrored copy, its rows put in order by their indicators.
TEST(ReadBarcodes, ResultSaysHowTheSymbolWasRead) {
  struct Case {
    const char* name;
    bool compact;
    Placement placement;
    std::int32_t turn;
    bool mirrored;
  };
  for (const Case& c : {
           Case{"upright", false, {0, false}, 0, false},
           Case{"quarter turn", false, {1, false}, 270, false},
           Case{"half turn", false, {2, false}, 180, false},
           Case{"three quarters", false, {3, false}, 90, false},
           Case{"mirrored", false, {0, true}, 0, true},
           Case{"compact", true, {0, false}, 0, false},
           Case{"compact, half turn", true, {2, false}, 180, false},
       }) {
    SymbolRequest request;
    request.data = Bytes("HOW IT WAS READ");
    request.columns = 3;
    request.securityLevel = 2;
    request.compact = c.compact;
    Raster upright = DrawSymbol(EncodePdf417(request), DrawRequest{2, 6, 20});
    Placement placement = c.placement;
    placement.width = upright.width;
    placement.height = upright.height;
    const Raster picture = placement.Placed(upright);
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    std::vector<ExtendedAttempt> reports;
    ReadOptions options;
    options.onExtendedAttempt = [&](const ExtendedAttempt& r) { reports.push_back(r); };
    const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
    ASSERT_EQ(results.size(), 1u) << c.name;
    const ReadResult& result = results[0];
    ASSERT_EQ(result.status, ReadStatus::kRead) << c.name;
    EXPECT_EQ(result.turn, c.turn) << c.name;
    EXPECT_EQ(result.mirrored, c.mirrored) << c.name;
    EXPECT_EQ(result.compact, c.compact) << c.name;
    if (result.extendedAttempt < 0) {
      EXPECT_TRUE(reports.empty()) << c.name;
      continue;
    }
    ASSERT_LT(static_cast<std::size_t>(result.extendedAttempt), reports.size()) << c.name;
    const ExtendedAttempt& reading = reports[static_cast<std::size_t>(result.extendedAttempt)];
    EXPECT_EQ(reading.turn + reading.angle, result.turn) << c.name;
  }
}

// A tilted symbol is read from a copy turned upright by its tilt: the result's turn is that
// copy's, folded into 0..359, as its extended attempt reports it.
TEST(ReadBarcodes, ATiltedSymbolsTurnIsThatOfTheCopyTurnedUpright) {
  struct Case {
    double degrees;     // the picture made by RotatedCopy, which turns clockwise as seen
    std::int32_t turn;  // about what turns it back
  };
  for (const Case& c : {Case{35.0, 325}, Case{-40.0, 40}, Case{215.0, 145}}) {
    SymbolRequest request;
    request.data = Bytes("TILTED AND TURNED BACK");
    request.columns = 4;
    request.securityLevel = 3;
    const ImageBuffer upright =
        testing::OwnedImageBuffer(DrawSymbol(EncodePdf417(request), DrawRequest{3, 9, 24}));
    ImageBuffer tilted = RotatedCopy(upright, c.degrees);
    ImageBuffer released = upright;
    ReleaseImageBuffer(released);
    const PictureView view{tilted.pixels, tilted.width, tilted.height, tilted.stride,
                           PixelFormat::kBgrBottomUp};
    std::vector<ExtendedAttempt> reports;
    ReadOptions options;
    options.onExtendedAttempt = [&](const ExtendedAttempt& r) { reports.push_back(r); };
    const std::vector<ReadResult> results = ReadBarcodes(view, options);
    ReleaseImageBuffer(tilted);
    ASSERT_EQ(results.size(), 1u) << c.degrees;
    const ReadResult& result = results[0];
    ASSERT_EQ(result.status, ReadStatus::kRead) << c.degrees;
    ASSERT_GE(result.extendedAttempt, 0) << c.degrees;
    const ExtendedAttempt& reading = reports.at(static_cast<std::size_t>(result.extendedAttempt));
    EXPECT_NE(reading.angle, 0.0) << c.degrees;
    const double shown = std::fmod(std::fmod(reading.turn + reading.angle, 360.0) + 360.0, 360.0);
    EXPECT_EQ(result.turn, static_cast<std::int32_t>(shown)) << c.degrees;
    // Within a step of the probe's angles: the passes read 15 degrees themselves.
    const std::int32_t apart = std::abs(result.turn - c.turn) % 360;
    EXPECT_LE(std::min(apart, 360 - apart), 15) << c.degrees << ": " << result.turn;
    EXPECT_FALSE(result.mirrored) << c.degrees;
    EXPECT_FALSE(result.compact) << c.degrees;
  }
}

TEST(ReadBarcodes, ContentComesAsBlocksOfItsModes) {
  const std::string data = "ABC 1234567890123456 \x01\x80\xff";
  const Raster picture = SymbolPicture(data, 5, 2, DrawRequest{2, 6, 12});
  const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kBgr, 0, false});
  const ReadResult result = ReadBarcodes(held.view).at(0);
  ASSERT_EQ(result.status, ReadStatus::kRead);
  std::vector<std::uint8_t> joined;
  std::vector<ContentMode> modes;
  for (const ContentBlock& block : result.blocks) {
    joined.insert(joined.end(), block.bytes.begin(), block.bytes.end());
    modes.push_back(block.mode);
  }
  EXPECT_EQ(joined, result.payload);
  EXPECT_EQ(result.payload, Bytes(data));
  EXPECT_NE(std::find(modes.begin(), modes.end(), ContentMode::kByte), modes.end());
  EXPECT_NE(std::find(modes.begin(), modes.end(), ContentMode::kText), modes.end());
  // Without an ECI the default set is Latin-1: 0x80 and 0xFF become two UTF-8 bytes each.
  EXPECT_EQ(result.text, std::string("ABC 1234567890123456 \x01\xc2\x80\xc3\xbf"));
}

TEST(ReadBarcodes, ReadsThatFindNothingSayWhy) {
  const Raster white = testing::SolidRaster(80, 60, 255, 255, 255);
  const testing::HeldPicture held = LayOut(white, ViewLayout{PixelFormat::kRgb, 0, false});
  const Raster symbol = SymbolPicture("CANCEL", 2, 1, DrawRequest{2, 6, 20});
  const testing::HeldPicture symbolHeld = LayOut(symbol, ViewLayout{PixelFormat::kRgb, 0, false});
  const std::atomic<bool> raised{true};

  struct Case {
    const char* name;
    PictureView view;
    std::function<bool()> cancel;
    const std::atomic<bool>* flag;
    ReadStatus status;
    std::size_t attempts;
    std::string error = "";
  };
  // Polled within the attempts too: the callback counts the attempts reported, not its calls.
  std::size_t attempts = 0;
  for (const Case& c : {
           Case{"no symbol", held.view, nullptr, nullptr, ReadStatus::kNotFound, 20},
           Case{"no pixels", PictureView{}, nullptr, nullptr, ReadStatus::kPictureError, 0,
                "the picture has no pixels"},
           Case{"no width", PictureView{held.view.pixels, 0, 5, held.view.stride}, nullptr, nullptr,
                ReadStatus::kPictureError, 0, "the picture's width or height is zero or negative"},
           Case{"no height", PictureView{held.view.pixels, 5, 0, held.view.stride}, nullptr,
                nullptr, ReadStatus::kPictureError, 0,
                "the picture's width or height is zero or negative"},
           Case{"rows overlapping",
                PictureView{symbolHeld.view.pixels, symbol.width, symbol.height,
                            3 * symbol.width - 1, PixelFormat::kRgb},
                nullptr, nullptr, ReadStatus::kPictureError, 0,
                "the stride is shorter than a row of pixels"},
           Case{"flag raised before the read", symbolHeld.view, nullptr, &raised,
                ReadStatus::kCancelled, 0},
           Case{"cancelled after three attempts", held.view, [&] { return attempts >= 3; }, nullptr,
                ReadStatus::kCancelled, 3},
       }) {
    ReadOptions options;
    options.cancel = c.cancel;
    options.cancelFlag = c.flag;
    attempts = 0;
    options.onAttempt = [&](const AttemptReport&) { ++attempts; };
    const std::vector<ReadResult> results = ReadBarcodes(c.view, options);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0].status, c.status) << c.name;
    EXPECT_TRUE(results[0].payload.empty() && results[0].resultText.empty()) << c.name;
    EXPECT_EQ(attempts, c.attempts) << c.name;
    EXPECT_EQ(results[0].error, c.error) << c.name;
  }
}

TEST(ReadBarcodes, MoreSymbolsAskedForThanThePictureHoldsGiveTheOneItHas) {
  const Raster picture = SymbolPicture("ONE", 2, 1, DrawRequest{2, 6, 20});
  const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
  ReadOptions options;
  options.maxSymbols = 8;
  const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].payload, Bytes("ONE"));
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

TEST(ReadBarcodes, PictureMayGoOnceTheReadHasItsCopy) {
  const Raster picture = SymbolPicture("LET IT GO", 2, 1, DrawRequest{2, 6, 20});
  testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
  std::vector<std::string> events;
  ReadOptions options;
  options.onAttempt = [&](const AttemptReport&) { events.push_back("attempt"); };
  options.onPictureCopied = [&] {
    events.push_back("copied");
    held.bytes.assign(held.bytes.size(), 0);  // a read that looked again would see black only
  };
  const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
  EXPECT_EQ(results.at(0).payload, Bytes("LET IT GO"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "copied");
  EXPECT_EQ(std::count(events.begin(), events.end(), "copied"), 1);
}

// A strip one pixel high or wide, long enough that 32-bit sums of its bright pixels along a line
// would overflow: read to the end (the extended search included) as holding no symbol.
TEST(ReadBarcodes, BrightStripsOfMillionsOfPixelsReadAsNone) {
  constexpr std::int32_t kLength = 9'000'000;
  const std::vector<std::uint8_t> bright(static_cast<std::size_t>(kLength), 250);
  for (const PictureView& view : {
           PictureView{bright.data(), kLength, 1, kLength, PixelFormat::kGrey8},
           PictureView{bright.data(), 1, kLength, 1, PixelFormat::kGrey8},
       }) {
    const std::vector<ReadResult> results = ReadBarcodes(view);
    ASSERT_EQ(results.size(), 1u) << view.width << " x " << view.height;
    EXPECT_EQ(results[0].status, ReadStatus::kNotFound) << view.width << " x " << view.height;
  }
}

}  // namespace
}  // namespace kelvaro
