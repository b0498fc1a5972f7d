// Photos stored turned or mirrored come out upright: all eight orientation tags, in JPEG and
// PNG, and tags that are damaged or out of range leave the picture as stored.
#include "loader/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loader/picture_file.h"

namespace kelvaro {
namespace {

// KELVARO_FIXTURES_DIR has to be a string literal, because it is joined to the slash by literal
// concatenation at compile time.
std::string Fixture(const std::string& name) {
  return std::string(KELVARO_FIXTURES_DIR "/") + name;
}

// Walks both rasters byte by byte, row padding included, and returns the largest gap. The loop
// runs to the size of a and reads b at the same index, so callers must first make sure both have
// the same layout.
int WorstDifference(const Picture& a, const Picture& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
  }
  return worst;
}

TEST(ExifOrientation, EveryTaggedPhotoComesOutUpright) {
  for (const char* format : {"png", "jpg"}) {
    const PictureLoad upright = LoadPictureFile(Fixture(std::string("orientation-1.") + format));
    ASSERT_TRUE(upright) << upright.failure;
    // Orientations 5 to 8 swap the sides, so with unequal sides a quarter turn left undone shows
    // up as a wrong width.
    ASSERT_EQ(upright.picture.width, 32);  // the fixtures' upright picture is wider than high
    for (int orientation = 2; orientation <= 8; ++orientation) {
      const std::string name = "orientation-" + std::to_string(orientation) + "." + format;
      const PictureLoad turned = LoadPictureFile(Fixture(name));
      ASSERT_TRUE(turned) << name << ": " << turned.failure;
      // These three checks stop the test before WorstDifference would index two rasters of
      // different size.
      ASSERT_EQ(turned.picture.width, upright.picture.width) << name;
      ASSERT_EQ(turned.picture.height, upright.picture.height) << name;
      ASSERT_EQ(turned.picture.stride, upright.picture.stride) << name;
      // PNG is exact; the JPEGs of uniform 8 × 8 blocks differ by their rounding only.
      EXPECT_LE(WorstDifference(turned.picture, upright.picture), format[0] == 'p' ? 0 : 6) << name;
    }
  }
}

// A little-endian or big-endian TIFF block with one directory entry.
std::vector<std::uint8_t> Tiff(bool bigEndian, std::uint16_t tag, std::uint16_t type,
                               std::uint32_t count, std::uint16_t value) {
  // Appends the low size bytes of v in the chosen byte order. For 42 in two bytes the shifts are
  // 8, 0 in big-endian, giving 00 2A, and 0, 8 in little-endian, giving 2A 00.
  auto put = [bigEndian](std::vector<std::uint8_t>& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian ? size - 1 - i : i);
      b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(bigEndian ? 'M' : 'I'),
                                 static_cast<std::uint8_t>(bigEndian ? 'M' : 'I')};
  // The number 42 and the directory offset complete the 8-byte header, so offset 8 points right
  // behind it, at the entry count of 1 in bytes 8 and 9.
  put(b, 42, 2), put(b, 8, 4), put(b, 1, 2);
  // The entry fills bytes 10 to 21. A short takes the first two bytes of the four-byte value field
  // in either byte order, and the zero pads the rest.
  put(b, tag, 2), put(b, type, 2), put(b, count, 4), put(b, value, 2), put(b, 0, 2);
  // A next-directory offset of zero ends the chain, at 26 bytes in all.
  put(b, 0, 4);
  return b;
}

TEST(ExifOrientation, TagIsReadInBothByteOrdersAndDamageMeansAsStored) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tiff;
    int orientation;
  };
  std::vector<std::uint8_t> cutOff = Tiff(false, 0x0112, 3, 1, 6);
  // Sixteen bytes keep the tag, the type and half of the count; the value at byte 18 is gone.
  cutOff.resize(16);
  std::vector<std::uint8_t> farDirectory = Tiff(true, 0x0112, 3, 1, 6);
  farDirectory[4] = 0x7F;  // directory offset beyond the block
  // The one real entry carries another tag, so a match there cannot end the search before the
  // false count matters.
  std::vector<std::uint8_t> manyEntries = Tiff(false, 0x0100, 3, 1, 6);
  manyEntries[8] = 0xFF, manyEntries[9] = 0xFF;  // 65535 entries in a block of one
  for (const Case& c : {
           // Tag 0x0112 is the orientation, type 3 a short and type 4 a long. The expected 1 in
           // the later cases means the picture stays as stored.
           Case{"little-endian", Tiff(false, 0x0112, 3, 1, 6), 6},
           Case{"big-endian", Tiff(true, 0x0112, 3, 1, 8), 8},
           Case{"mirrored", Tiff(true, 0x0112, 3, 1, 5), 5},
           Case{"value 0", Tiff(false, 0x0112, 3, 1, 0), 1},
           Case{"value 9", Tiff(false, 0x0112, 3, 1, 9), 1},
           Case{"a long, not a short", Tiff(false, 0x0112, 4, 1, 6), 1},
           Case{"two values", Tiff(false, 0x0112, 3, 2, 6), 1},
           Case{"another tag", Tiff(false, 0x0100, 3, 1, 6), 1},
           Case{"cut off in the entry", cutOff, 1},
           Case{"directory past the end", farDirectory, 1},
           Case{"more entries than bytes", manyEntries, 1},
           Case{"no TIFF header", std::vector<std::uint8_t>{'X', 'X', 42, 0, 8, 0, 0, 0}, 1},
           Case{"empty", std::vector<std::uint8_t>{}, 1},
       }) {
    EXPECT_EQ(ExifOrientation(c.tiff), c.orientation) << c.what;
  }
}

TEST(OrientUpright, TurnsAndMirrorsAThreeByTwoRaster) {
  // Stored pixels numbered 1..6 in the blue channel, rows from the top: 1 2 3 / 4 5 6.
  Picture stored{std::vector<std::uint8_t>(24, 0), 3, 2, 12};
  // The raster is bottom-up with 12 bytes a row, so the top row starts at byte 12. Pixel i = 4
  // lies in the lower row, column 1: its value 5 goes to byte 3.
  for (int i = 0; i < 6; ++i)
    stored.pixels[static_cast<std::size_t>((1 - i / 3) * 12 + 3 * (i % 3))] =
        static_cast<std::uint8_t>(i + 1);
  struct Case {
    int orientation;
    std::vector<std::vector<int>> rows;  // the upright picture from its top row
  };
  // Orientations 2 to 4 keep 3 x 2, while 5 to 8 give 2 x 3. For 6, a quarter turn clockwise, the
  // left column 1, 4 read upwards becomes the top row 4, 1.
  for (const Case& c : {
           Case{2, {{3, 2, 1}, {6, 5, 4}}},
           Case{3, {{6, 5, 4}, {3, 2, 1}}},
           Case{4, {{4, 5, 6}, {1, 2, 3}}},
           Case{5, {{1, 4}, {2, 5}, {3, 6}}},
           Case{6, {{4, 1}, {5, 2}, {6, 3}}},
           Case{7, {{6, 3}, {5, 2}, {4, 1}}},
           Case{8, {{3, 6}, {2, 5}, {1, 4}}},
       }) {
    Picture upright;
    ASSERT_TRUE(OrientUpright(stored, c.orientation, upright));
    // Both sizes must match before the loops, which use the result's bounds to index the expected
    // rows.
    ASSERT_EQ(upright.height, static_cast<int>(c.rows.size())) << c.orientation;
    ASSERT_EQ(upright.width, static_cast<int>(c.rows[0].size())) << c.orientation;
    for (int y = 0; y < upright.height; ++y) {
      for (int x = 0; x < upright.width; ++x) {
        // Expected rows count from the top and raster rows from the bottom, hence the flip. In a
        // picture 3 high, y = 0 reads raster row 2.
        const std::size_t at =
            static_cast<std::size_t>((upright.height - 1 - y) * upright.stride + 3 * x);
        EXPECT_EQ(upright.pixels[at],
                  c.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
            << "orientation " << c.orientation << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
