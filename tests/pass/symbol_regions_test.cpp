// Several zint symbols in one picture, side by side, stacked and in a grid: the candidates are
// grouped into one region per symbol, in reading order, and each region reads as its symbol.
#include <gtest/gtest.h>

#include <string>

#include "decoder/decode_codewords.h"
#include "recognizer/image/binarize.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/pass/symbol_regions.h"
#include "tests/support/read_fixtures.h"
#include "tests/support/symbol_sheet.h"

namespace kelvaro {
namespace {

using Payload = std::vector<std::uint8_t>;

// The cuts count modules, not pixels: a PDF417 stop pattern is 18 modules wide and a start pattern
// 17, so a cut of 18 or a cutLeft of 17 takes away just that pattern.
struct Part {
  std::int32_t columns;
  std::int32_t securityLevel;
  bool compact = false;
  std::int32_t rows = 0;  // 0 lets the encoder choose
  std::int32_t cut = 0;   // modules blanked at the right end
  std::int32_t cutLeft = 0;
};

// The first number of the sheet is how many symbols stand beside each other: with four parts, 4
// gives a row, 1 a stack and 2 a grid of two by two.
struct Layout {
  const char* name;
  std::vector<Part> parts;
  testing::SheetLayout sheet;
};

struct Composed {
  Raster raster;
  std::vector<Payload> payloads;  // in reading order
};

// Every symbol gets a text of its own, so a region that reads another symbol, or comes out of
// order, can't match. Of two parts, the first holds "Segment 1 of 2: " and 20 times 'a', the
// second "Segment 2 of 2: " and 35 times 'b'.
Composed Compose(const Layout& layout) {
  Composed composed;
  std::vector<testing::SheetSymbol> symbols;
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    const Part& part = layout.parts[i];
    const std::string text = "Segment " + std::to_string(i + 1) + " of " +
                             std::to_string(layout.parts.size()) + ": " +
                             std::string(20 + 15 * i, static_cast<char>('a' + i));
    composed.payloads.push_back(testing::Bytes(text));
    testing::SheetSymbol s;
    s.request = {composed.payloads.back(), part.columns, part.securityLevel, part.rows};
    s.request.compact = part.compact;
    s.modulesCut = part.cut;
    s.modulesCutLeft = part.cutLeft;
    symbols.push_back(s);
  }
  composed.raster = testing::DrawSheet(symbols, layout.sheet);
  return composed;
}

// Groups the candidates once, then runs the region pass on each group in the order
// FindSymbolRegions returns them. A region that fails still adds an empty payload, so a failure
// shows at its own place instead of shifting the later ones.
std::vector<Payload> ReadEachRegion(const Raster& raster, std::size_t& regionCount) {
  PDF417 object;
  testing::PlaceFramedPicture(object, raster);
  // Binarize works on object.image, so the picture is copied before it; every region pass below
  // starts from this copy.
  ImageBuffer pristine{};
  CopyImageBuffer(object.image, pristine);
  Binarize(object.image, object.grey, object.threshold, object.stop);
  CollectCandidates(object.Reader(), object.candidateTable, 20);
  const std::vector<SymbolRegion> regions =
      FindSymbolRegions(object.candidateTable, object.image, 20);
  regionCount = regions.size();
  std::vector<Payload> payloads;
  DecodedSymbol text;
  for (const SymbolRegion& region : regions) {
    // The image left by Binarize or by the region before is freed and replaced, so one pass can't
    // influence the picture the next one gets.
    ReleaseImageBuffer(object.image);
    CopyImageBuffer(pristine, object.image);
    const PassStatus status = RecognitionPassInRegion(object, region, 20, 15);
    if (status != PassStatus::kRead || DecodeCodewords(object.matrix, text) < 0) {
      payloads.push_back({});
      continue;
    }
    const auto& content = text.payload;
    payloads.emplace_back(content.begin(), content.end());
  }
  ReleaseImageBuffer(pristine);
  return payloads;
}

// Comparing the whole payload list covers content and order at once; the separate region count
// tells a grouping error from a region that was found but not read.
TEST(SymbolRegions, EachSymbolOfAPictureIsReadInReadingOrder) {
  for (const Layout& layout : {
           Layout{"two side by side", {{3, 2}, {5, 4}}, {2, 30}},
           Layout{"two stacked", {{4, 3}, {4, 5}}, {1, 12}},
           Layout{"four side by side", {{2, 2}, {3, 3}, {2, 4}, {4, 2}}, {4, 24}},
           Layout{"two stacked four pixels apart", {{3, 3}, {5, 2}}, {1, 4}},
           Layout{"four stacked", {{3, 2}, {3, 3}, {3, 4}, {3, 2}}, {1, 16}},
           Layout{"two by two", {{3, 2}, {4, 3}, {2, 2}, {5, 4}}, {2, 20}},
           Layout{"compact beside whole", {{3, 3, true}, {4, 2}, {2, 4, true}}, {3, 30}},
           Layout{"stacked, each further right", {{6, 3, false, 8}, {2, 2}, {3, 2}}, {1, 14, 45}},
           Layout{"the left one without its stop pattern", {{4, 4, false, 0, 18}, {3, 3}}, {2, 30}},
           Layout{
               "the right one without its stop pattern", {{3, 3}, {4, 4, false, 0, 18}}, {2, 30}},
           Layout{"the right one without its start pattern",
                  {{3, 3}, {4, 4, false, 0, 0, 17}},
                  {2, 30}},
           Layout{"stacked, the lower without its start pattern",
                  {{3, 3}, {5, 4, false, 0, 0, 17}},
                  {1, 12}},
           Layout{"tall symbols side by side", {{1, 5, false, 40}, {2, 6, false, 30}}, {2, 24}},
       }) {
    SCOPED_TRACE(layout.name);
    const Composed composed = Compose(layout);
    std::size_t regions = 0;
    const std::vector<Payload> read = ReadEachRegion(composed.raster, regions);
    EXPECT_EQ(regions, composed.payloads.size());
    EXPECT_EQ(read, composed.payloads);
  }
}

// With a single symbol, grouping must not change the outcome: the region pass has to fill the same
// matrix, cell for cell, as the pass over the whole picture. The parts range from one column to
// thirty.
TEST(SymbolRegions, OneSymbolIsOneRegionReadAsTheWholePassReadsIt) {
  for (const Part& part : {Part{1, 2}, Part{4, 3}, Part{12, 5}, Part{30, 2, false, 8}}) {
    SCOPED_TRACE(part.columns);
    const Composed composed = Compose(Layout{"one", {part}, {1, 0}});
    PDF417 whole;
    testing::PlaceFramedPicture(whole, composed.raster);
    ASSERT_EQ(RecognitionPass(whole, 20, 15), PassStatus::kRead);

    PDF417 object;
    testing::PlaceFramedPicture(object, composed.raster);
    // FindSymbolRegions needs the candidate table, so these two steps come first here, while
    // RecognitionPass above was handed the plain picture. Unlike in ReadEachRegion, the picture
    // isn't put back before the region pass.
    Binarize(object.image, object.grey, object.threshold, object.stop);
    CollectCandidates(object.Reader(), object.candidateTable, 20);
    const std::vector<SymbolRegion> regions =
        FindSymbolRegions(object.candidateTable, object.image, 20);
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(RecognitionPassInRegion(object, regions[0], 20, 15), PassStatus::kRead);
    EXPECT_EQ(object.matrix.rowCount, whole.matrix.rowCount);
    EXPECT_EQ(object.matrix.columnCount, whole.matrix.columnCount);
    EXPECT_EQ(
        testing::MatrixCells(object.matrix, object.matrix.rowCount, object.matrix.columnCount + 2),
        testing::MatrixCells(whole.matrix, whole.matrix.rowCount, whole.matrix.columnCount + 2));
  }
}

// The status tells the failures apart: no picture, or a 0 in place of the 20, is a bad argument,
// while a blank picture with an empty region has no candidates.
TEST(SymbolRegions, NothingToGroupAndRegionsThatCannotBeRead) {
  PDF417 empty;  // no picture at all
  EXPECT_TRUE(FindSymbolRegions(empty.candidateTable, empty.image, 20).empty());
  EXPECT_EQ(RecognitionPassInRegion(empty, SymbolRegion{}, 20, 15), PassStatus::kBadArguments);

  PDF417 blank;
  testing::PlaceFramedPicture(blank, testing::SolidRaster(200, 120, 255, 255, 255));
  Binarize(blank.image, blank.grey, blank.threshold, blank.stop);
  CollectCandidates(blank.Reader(), blank.candidateTable, 20);
  EXPECT_TRUE(FindSymbolRegions(blank.candidateTable, blank.image, 20).empty());
  EXPECT_EQ(RecognitionPassInRegion(blank, SymbolRegion{}, 20, 15), PassStatus::kNoCandidates);
  EXPECT_EQ(RecognitionPassInRegion(blank, SymbolRegion{}, 0, 15), PassStatus::kBadArguments);
  // Two start candidates where the picture has none: no side is fitted there.
  SymbolRegion invented;
  // Rows 40 and 60 agree with lowestRow and highestRow, and startCount with the length of the
  // list, so the region is consistent in itself and only the picture contradicts it. Which failure
  // comes back is left open.
  invented.candidates = {{0, 30, 40, 63, 40}, {0, 30, 60, 63, 60}};
  invented.startCount = 2;
  invented.lowestRow = 40;
  invented.highestRow = 60;
  EXPECT_NE(RecognitionPassInRegion(blank, invented, 20, 15), PassStatus::kRead);
}

// Macro PDF417 segments carry a control block after their data; what the decoder makes of it is
// its own affair, the segment's data must come first.
TEST(SymbolRegions, MacroSegmentsAreEachReadInReadingOrder) {
  for (const auto& [count, sheet] :
       {std::pair{2, testing::SheetLayout{2, 24}}, std::pair{3, testing::SheetLayout{1, 10}},
        std::pair{4, testing::SheetLayout{2, 16}}, std::pair{4, testing::SheetLayout{4, 20}}}) {
    SCOPED_TRACE(::testing::Message() << count << " segments, " << sheet.across << " across");
    std::vector<testing::SheetSymbol> symbols;
    std::vector<Payload> data;
    for (std::int32_t i = 1; i <= count; ++i) {
      data.push_back(testing::Bytes("Macro segment " + std::to_string(i) + " of a file"));
      testing::SheetSymbol s;
      // The segments differ in shape: i from 1 to 4 gives 3, 4, 2 and 3 columns with levels 3, 4,
      // 5 and 2.
      s.request = {data.back(), 2 + i % 3, 2 + i % 4};
      s.request.macroIndex = i;
      s.request.macroCount = count;
      s.request.macroId = "314159";
      symbols.push_back(s);
    }
    std::size_t regions = 0;
    const std::vector<Payload> read = ReadEachRegion(testing::DrawSheet(symbols, sheet), regions);
    ASSERT_EQ(regions, data.size());
    ASSERT_EQ(read.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      SCOPED_TRACE(i);
      // A region that failed has an empty payload and ends the test here, before std::equal would
      // run past the end of read[i]. A longer payload passes, since the control block may add to
      // it.
      ASSERT_GE(read[i].size(), data[i].size());
      EXPECT_TRUE(std::equal(data[i].begin(), data[i].end(), read[i].begin()));
    }
  }
}

}  // namespace
}  // namespace kelvaro
