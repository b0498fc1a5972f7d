// The library's entry as a caller meets it: the same reading as the window's driver from every
// kind of picture view, where the symbol lies, and how a read ends when it reads nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"
#include "tests/driver/picture_views.h"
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

TEST(ReadBarcodes, ReadsAsTheWindowsDriverFromEveryKindOfView) {
  const std::vector<Raster> pictures = {
      SymbolPicture("Kelvaro reads every layout 0123456789", 4, 2, DrawRequest{2, 6, 12}),
      Dimmed(SymbolPicture("LOW CONTRAST", 3, 3, DrawRequest{3, 9, 16})),
  };
  for (const Raster& picture : pictures) {
    MemoryPlatform platform(picture);
    ASSERT_EQ(RunRecognition(platform), kRecognized);
    std::vector<Attempt> driverAttempts;
    for (const AttemptReport& r : platform.attempts) driverAttempts.push_back(Of(r));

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
      EXPECT_EQ(result.resultText, platform.resultLines.back()) << where;
      EXPECT_EQ(result.payload, platform.payload) << where;
      EXPECT_EQ(attempts, driverAttempts) << where;
      EXPECT_EQ(result.attempt, driverAttempts.back().attempt) << where;
      EXPECT_EQ(result.threshold, driverAttempts.back().threshold) << where;
    }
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

TEST(ReadBarcodes, CornersOfATurnedSymbolKeepItsOwnOrder) {
  SymbolRequest request;
  request.data = Bytes("TURNED CORNERS");
  request.columns = 3;
  request.securityLevel = 2;
  const DrawRequest draw{2, 6, 20};
  const testing::ModuleRows symbol = EncodePdf417(request);
  Raster upright = DrawSymbol(symbol, draw);
  const std::int32_t m = draw.margin;
  const std::int32_t right = m + symbol.width * draw.moduleWidth - 1;
  const std::int32_t bottom = m + symbol.rows * draw.rowHeight - 1;
  const std::array<Point, 4> drawn = {Point{m, m}, Point{right, m}, Point{right, bottom},
                                      Point{m, bottom}};
  struct Case {
    const char* name;
    std::int32_t quarters;  // clockwise as shown
    bool mirrored;          // top to bottom
  };
  for (const Case& c : {Case{"quarter turn", 1, false}, Case{"half turn", 2, false},
                        Case{"three quarters", 3, false}, Case{"mirrored", 0, true}}) {
    // Where the upright picture's point lands, and the picture that puts it there.
    const std::int32_t w = upright.width;
    const std::int32_t h = upright.height;
    const auto moved = [&](Point p) {
      if (c.mirrored) return Point{p.x, h - 1 - p.y};
      for (std::int32_t q = 0; q < c.quarters; ++q) {
        const std::int32_t across = q % 2 == 0 ? h : w;
        p = Point{across - 1 - p.y, p.x};
      }
      return p;
    };
    const bool sideways = c.quarters % 2 == 1;
    Raster picture = testing::SolidRaster(sideways ? h : w, sideways ? w : h, 255, 255, 255);
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const Point to = moved(Point{x, y});
        std::memcpy(PictureAt(picture, to.x, to.y), PictureAt(upright, x, y), 3);
      }
    }
    const testing::HeldPicture held = LayOut(picture, ViewLayout{PixelFormat::kRgb, 0, false});
    const std::vector<ReadResult> results = ReadBarcodes(held.view);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, ReadStatus::kRead) << c.name;
    EXPECT_GE(results[0].extendedAttempt, 0) << c.name;
    for (std::size_t i = 0; i < 4; ++i) {
      // A mirrored symbol's corners come higher ones first: its last row's ends.
      const Point expected = moved(drawn[c.mirrored ? 3 - i : i]);
      EXPECT_NEAR(results[0].corners[i].x, expected.x, 1) << c.name << " corner " << i;
      EXPECT_NEAR(results[0].corners[i].y, expected.y, 1) << c.name << " corner " << i;
    }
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
  };
  // Polled within the attempts too: the callback counts the attempts reported, not its calls.
  std::size_t attempts = 0;
  for (const Case& c : {
           Case{"no symbol", held.view, nullptr, nullptr, ReadStatus::kNotFound, 20},
           Case{"no pixels", PictureView{}, nullptr, nullptr, ReadStatus::kPictureError, 0},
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
