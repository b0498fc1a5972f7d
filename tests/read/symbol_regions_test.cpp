// Several zint symbols in one picture, side by side, stacked and in a grid: the candidates are
// grouped into one region per symbol, in reading order, and each region reads as its symbol.
#include <gtest/gtest.h>

#include <string>

#include "decoder/decode_codewords.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/locate/binarize.h"
#include "recognizer/locate/recognition_pass.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/locate/symbol_regions.h"
#include "tests/read/read_fixtures.h"

namespace kelvaro {
namespace {

using Payload = std::vector<std::uint8_t>;

struct Part {
  std::int32_t columns;
  std::int32_t securityLevel;
  bool compact = false;
  std::int32_t rows = 0;  // 0 lets the encoder choose
  std::int32_t cut = 0;   // modules blanked at the right end
};

struct Layout {
  const char* name;
  std::vector<Part> parts;
  std::int32_t across;       // symbols per band, left to right; the bands run top to bottom
  std::int32_t gap;          // white pixels between neighbours
  std::int32_t stagger = 0;  // each band starts this many pixels right of the one above
};

// A white raster of `width` × `height` with `part` copied in at (x, y) from the top left.
void Paste(Raster& into, const Raster& part, std::int32_t left, std::int32_t top) {
  for (std::int32_t py = 0; py < part.height; ++py) {
    // Both are stored bottom row first.
    const std::int32_t y = into.height - 1 - (top + py);
    const std::uint8_t* from =
        part.pixels.data() + static_cast<std::size_t>((part.height - 1 - py) * part.stride);
    std::uint8_t* to = into.pixels.data() + static_cast<std::size_t>(y * into.stride + 3 * left);
    std::copy(from, from + 3 * part.width, to);
  }
}

struct Composed {
  Raster raster;
  std::vector<Payload> payloads;  // in reading order
};

Composed Compose(const Layout& layout) {
  Composed composed;
  std::vector<Raster> drawn;
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    const Part& part = layout.parts[i];
    const std::string text = "Part " + std::to_string(i + 1) + " of " +
                             std::to_string(layout.parts.size()) + ": " +
                             std::string(20 + 15 * i, static_cast<char>('a' + i));
    composed.payloads.push_back(testing::Bytes(text));
    testing::SymbolRequest request{composed.payloads.back(), part.columns, part.securityLevel,
                                   part.rows};
    request.compact = part.compact;
    const testing::ModuleRows symbol = testing::EncodePdf417(request);
    drawn.push_back(testing::DrawSymbol(symbol, {2, 6, 0}));
    Raster& r = drawn.back();
    for (std::int32_t y = 0; y < r.height; ++y) {
      const auto row = r.pixels.begin() + static_cast<std::ptrdiff_t>(y * r.stride);
      std::fill(row + 3 * (symbol.width - part.cut) * 2, row + 3 * r.width, 255);
    }
  }
  const auto across = static_cast<std::size_t>(layout.across);
  std::int32_t width = 0, height = 0, bandTop = 0, bandHeight = 0, x = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (i % across == 0) {
      bandTop += bandHeight + (i == 0 ? 0 : layout.gap);
      bandHeight = 0;
      x = layout.stagger * static_cast<std::int32_t>(i / across);
    }
    places.emplace_back(x, bandTop);
    x += drawn[i].width + layout.gap;
    width = std::max(width, x - layout.gap);
    bandHeight = std::max(bandHeight, drawn[i].height);
    height = std::max(height, bandTop + bandHeight);
  }
  constexpr std::int32_t kMargin = 20;
  composed.raster = testing::SolidRaster(width + 2 * kMargin, height + 2 * kMargin, 255, 255, 255);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    Paste(composed.raster, drawn[i], places[i].first + kMargin, places[i].second + kMargin);
  }
  return composed;
}

std::vector<Payload> ReadEachRegion(const Raster& raster, std::size_t& regionCount) {
  PDF417 object;
  testing::PlaceFramedPicture(object, raster);
  ImageBuffer pristine{};
  CopyImageBuffer(object.image, pristine);
  Binarize(object);
  CollectCandidates(object, 20);
  const std::vector<SymbolRegion> regions = FindSymbolRegions(object, 20);
  regionCount = regions.size();
  std::vector<Payload> payloads;
  std::vector<char> text(1 << 16);
  for (const SymbolRegion& region : regions) {
    ReleaseImageBuffer(object.image);
    CopyImageBuffer(pristine, object.image);
    const std::int32_t status = RecognitionPassInRegion(object, region, 20, 15);
    if (status != 0 || DecodeCodewords(object, text) < 0) {
      payloads.push_back({});
      continue;
    }
    const auto content = DecodedContent();
    payloads.emplace_back(content.begin(), content.end());
  }
  ReleaseImageBuffer(pristine);
  return payloads;
}

TEST(SymbolRegions, EachSymbolOfAPictureIsReadInReadingOrder) {
  for (const Layout& layout : {
           Layout{"two side by side", {{3, 2}, {5, 4}}, 2, 30},
           Layout{"two stacked", {{4, 3}, {4, 5}}, 1, 12},
           Layout{"four side by side", {{2, 2}, {3, 3}, {2, 4}, {4, 2}}, 4, 24},
           Layout{"two stacked four pixels apart", {{3, 3}, {5, 2}}, 1, 4},
           Layout{"four stacked", {{3, 2}, {3, 3}, {3, 4}, {3, 2}}, 1, 16},
           Layout{"two by two", {{3, 2}, {4, 3}, {2, 2}, {5, 4}}, 2, 20},
           Layout{"compact beside whole", {{3, 3, true}, {4, 2}, {2, 4, true}}, 3, 30},
           Layout{"stacked, each further right", {{6, 3, false, 8}, {2, 2}, {3, 2}}, 1, 14, 45},
           Layout{"the left one without its stop pattern", {{4, 4, false, 0, 18}, {3, 3}}, 2, 30},
           Layout{"the right one without its stop pattern", {{3, 3}, {4, 4, false, 0, 18}}, 2, 30},
           Layout{"tall symbols side by side", {{1, 5, false, 40}, {2, 6, false, 30}}, 2, 24},
       }) {
    SCOPED_TRACE(layout.name);
    const Composed composed = Compose(layout);
    std::size_t regions = 0;
    const std::vector<Payload> read = ReadEachRegion(composed.raster, regions);
    EXPECT_EQ(regions, composed.payloads.size());
    EXPECT_EQ(read, composed.payloads);
  }
}

}  // namespace
}  // namespace kelvaro
