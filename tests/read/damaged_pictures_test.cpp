// Whole passes on pictures no encoder drew: noise, and symbols with blots, bands and a slant.
// Whatever the picture, the pass must end with one of its statuses, and a pass that succeeds
// must leave dimensions the decoder can use.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "recognizer/pass/recognition_pass.h"
#include "recognizer/read/codeword_patterns.h"
#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

// Sets one pixel to a grey value by writing its three bytes alike. Points outside the raster are
// dropped, which the callers rely on: blots, shifted rows and noise runs may reach past the edges.
void Paint(Raster& raster, std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) return;
  std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride + 3 * x);
  p[0] = p[1] = p[2] = value;
}

// Runs a whole pass on a fresh object, so nothing carries over from the picture before. The matrix
// is checked only after a successful pass; for the other statuses it is enough that they are in
// the list, which a newly added status has to join.
void ExpectDefinedOutcome(const Raster& raster) {
  static const std::set<PassStatus> statuses = {
      PassStatus::kRead,        PassStatus::kBadArguments,  PassStatus::kNoCandidates,
      PassStatus::kNoStartSide, PassStatus::kNoStopSide,    PassStatus::kNoColumns,
      PassStatus::kNoRows,      PassStatus::kNoRowGeometry, PassStatus::kSamplesFull,
      PassStatus::kBadEcLevel,  PassStatus::kBadRowCount,   PassStatus::kBadColumnCount};
  PDF417 object;
  testing::PlaceFramedPicture(object, raster);
  const PassStatus status = RecognitionPass(object, 20, 15);
  EXPECT_TRUE(statuses.contains(status)) << PassCode(status);
  if (status != PassStatus::kRead) return;
  EXPECT_GE(object.matrix.rowCount, 3);
  EXPECT_LE(object.matrix.rowCount, kMatrixRows);
  EXPECT_GE(object.matrix.columnCount, 1);
  EXPECT_LE(object.matrix.columnCount, kMaxDataColumns);
  for (const std::int32_t cell : object.matrix.cells) {
    // A cell is either -1, unread, or a codeword value from 0 to 928.
    EXPECT_GE(cell, -1);
    EXPECT_LT(cell, 929);
  }
}

// Start and stop patterns around modules that are random bits, or patterns of a random cluster
// (`kind` picks the mix), so that the locator passes and the reader gets junk.
Raster FramedJunk(std::mt19937& random, std::int32_t moduleWidth, std::int32_t columns,
                  std::int32_t kind) {
  const std::vector<std::uint8_t> start = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
  const std::vector<std::uint8_t> stop = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  testing::ModuleRows rows;
  rows.rows = 24 + kind;
  rows.columns = columns;
  // Must equal the number of modules pushed for each row below: start pattern 17, two indicators
  // and the data columns at 17 each, stop pattern 18. Two columns make 17 + 68 + 18 = 103.
  rows.width = 17 + 17 * (columns + 2) + 18;
  std::uniform_int_distribution<std::int32_t> bit(0, 1);
  std::uniform_int_distribution<std::int32_t> cluster(0, 2);
  std::uniform_int_distribution<std::int32_t> value(0, 928);
  for (std::int32_t r = 0; r < rows.rows; ++r) {
    rows.modules.insert(rows.modules.end(), start.begin(), start.end());
    for (std::int32_t k = 0; k < columns + 2; ++k) {
      // One slot in three gets random bits, and the choice moves one slot to the left with each
      // row: for kind 0, row 0 has them in slots 0 and 3, row 1 in slot 2. No column is therefore
      // junk throughout.
      if ((kind + k + r) % 3 == 0) {
        for (std::int32_t m = 0; m < 17; ++m) {
          rows.modules.push_back(static_cast<std::uint8_t>(bit(random)));
        }
        continue;
      }
      // These patterns are valid in themselves, but their cluster is drawn at random instead of
      // following the row number, so neighbouring slots can contradict each other about the row
      // they belong to.
      const CodewordPattern& pattern = CodewordPatterns[static_cast<std::size_t>(cluster(random))]
                                                       [static_cast<std::size_t>(value(random))];
      for (std::size_t e = 0; e < pattern.size(); ++e) {
        // Elements at even positions are bars. The widths of a pattern sum to 17, so this branch
        // fills a slot exactly as the random bits do.
        rows.modules.insert(rows.modules.end(), pattern[e], static_cast<std::uint8_t>(e % 2 == 0));
      }
    }
    rows.modules.insert(rows.modules.end(), stop.begin(), stop.end());
  }
  return testing::DrawSymbol(rows, testing::DrawRequest{moduleWidth, 3 * moduleWidth + 3, 15});
}

TEST(DamagedPictures, EndWithADefinedStatus) {
  // The fixed seed makes a failing picture repeatable with the same standard library. The loops
  // below share this generator, so an extra draw in one of them changes the random pictures that
  // follow.
  std::mt19937 random(15438);
  const testing::ModuleRows symbol = testing::EncodePdf417(testing::SymbolRequest{
      testing::Bytes("A symbol that the tests damage in many ways 0123456789"), 4, 3});
  for (std::int32_t n = 0; n < 24; ++n) {
    // The remainder of n by 4 sets the module width and also the kind of damage: blots come at one
    // pixel a module, pepper at two, the band at three and the slant at four, with rows 2, 6, 12
    // and 20 pixels high.
    const std::int32_t moduleWidth = 1 + n % 4;
    Raster raster = testing::DrawSymbol(
        symbol, testing::DrawRequest{moduleWidth, moduleWidth * (2 + n % 4), 12});
    std::uniform_int_distribution<std::int32_t> x(0, raster.width - 1);
    std::uniform_int_distribution<std::int32_t> y(0, raster.height - 1);
    switch (n % 4) {
      case 0:  // blots of either colour
        for (std::int32_t b = 0; b < 12; ++b) {
          const std::int32_t bx = x(random), by = y(random);
          const auto value = static_cast<std::uint8_t>(b % 2 == 0 ? 0 : 255);
          for (std::int32_t dy = 0; dy < 9; ++dy) {
            for (std::int32_t dx = 0; dx < 9; ++dx) Paint(raster, bx + dx, by + dy, value);
          }
        }
        break;
      case 1:  // salt and pepper
        // Half the points are black and half white. Some fall on a pixel that already has their
        // colour, so fewer than an eighth of the pixels change.
        for (std::int32_t b = 0; b < raster.width * raster.height / 8; ++b) {
          Paint(raster, x(random), y(random), static_cast<std::uint8_t>(b % 2 == 0 ? 0 : 255));
        }
        break;
      case 2:  // a white band across the rows
        // Blanks about a sixth of the picture's height over its full width, so the rows under it
        // leave nothing to read.
        for (std::int32_t py = raster.height / 3; py < raster.height / 2; ++py) {
          for (std::int32_t px = 0; px < raster.width; ++px) Paint(raster, px, py, 255);
        }
        break;
      default: {  // the symbol slanted by shifting each pixel row
        // The shift needs a second raster, because writing in place would overwrite pixels not yet
        // copied. It is cleared to white first so that the places the symbol moves away from do
        // not keep their old content.
        Raster slanted = raster;
        std::fill(slanted.pixels.begin(), slanted.pixels.end(), 255);
        for (std::int32_t py = 0; py < raster.height; ++py) {
          for (std::int32_t px = 0; px < raster.width; ++px) {
            const std::uint8_t v =
                raster.pixels[static_cast<std::size_t>(py * raster.stride + 3 * px)];
            // The shift grows with the row, by 1, 2 or 3 pixels in every 7 rows, and starts at
            // -20. At one pixel in 7, row 0 moves 20 pixels to the left, row 140 stays and row 210
            // moves 10 to the right.
            Paint(slanted, px + (py * (1 + n % 3)) / 7 - 20, py, v);
          }
        }
        raster = slanted;
      }
    }
    SCOPED_TRACE(::testing::Message() << "picture " << n);
    ExpectDefinedOutcome(raster);
  }
  for (std::int32_t n = 0; n < 12; ++n) {
    SCOPED_TRACE(::testing::Message() << "framed junk " << n);
    ExpectDefinedOutcome(FramedJunk(random, 1 + n % 3, 2 + n % 5, n));
  }
  for (std::int32_t n = 0; n < 6; ++n) {
    Raster noise = testing::SolidRaster(120 + 40 * n, 100 + 30 * n, 255, 255, 255);
    std::uniform_int_distribution<std::int32_t> bit(0, 1);
    for (std::int32_t py = 0; py < noise.height; ++py) {
      for (std::int32_t px = 0; px < noise.width; ++px) {
        // Runs of a few pixels, so that some rows look like patterns.
        if ((px % (2 + n)) == 0 && bit(random) != 0) {
          // The colour is drawn once per run, at its first pixel. For n = 1 the picture is 160
          // wide with runs of 3, so the last run starts at 159 and loses two pixels at the edge.
          for (std::int32_t k = 0; k < 2 + n; ++k) Paint(noise, px + k, py, 0);
        }
      }
    }
    SCOPED_TRACE(::testing::Message() << "noise " << n);
    ExpectDefinedOutcome(noise);
  }
}

}  // namespace
}  // namespace kelvaro
