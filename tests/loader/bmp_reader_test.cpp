// The bitmap reader on hostile headers and on its variants: each damage refused with its own
// reason, and variants that hold the same picture decoding to the same pixels.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loader/picture_file.h"

namespace kelvaro {
namespace {

// Binary mode keeps the bytes from being translated as text. A file that cannot be opened gives an
// empty vector, not an error.
std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::ifstream file(std::string(KELVARO_FIXTURES_DIR "/bmp/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Overwrites a little-endian field of `size` bytes in place: 100000 (0x186A0) in 4 bytes becomes
// A0 86 01 00. The vector is not grown, so the field must already lie inside it.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets of the fields in the file and 40-byte info headers.
constexpr std::size_t kDataOffset = 10, kInfoSize = 14, kWidth = 18, kHeight = 22, kBits = 28,
                      kCompression = 30, kColoursUsed = 46;

TEST(BmpReader, DamagedHeadersAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    const char* fixture;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    // The exact failure text; an empty one means the altered file must still decode. Sizes appear
    // without their sign, so the most negative height is reported as 2147483648, one more than a
    // signed 32-bit value can hold.
    const char* reason;
  };
  // Some damages break more than one rule, so the reasons also fix which check comes first. A 13 x
  // 7 file relabelled 10000 x 7000 lacks most of its rows too, but must be refused as too large,
  // not as truncated.
  const std::vector<Case> cases = {
      {"data offset past the end", "rgb-24bit.bmp", [](auto& b) { Put(b, kDataOffset, 100000, 4); },
       "broken picture: the file is truncated"},
      {"rows cut short", "rgb-24bit.bmp", [](auto& b) { b.resize(b.size() - 1); },
       "broken picture: the file is truncated"},
      {"header cut off", "rgb-24bit.bmp", [](auto& b) { b.resize(30); },
       "broken picture: the bitmap header is cut off"},
      {"unknown header size", "rgb-24bit.bmp", [](auto& b) { Put(b, kInfoSize, 20, 4); },
       "broken picture: unknown bitmap header size 20"},
      {"palette cut off", "indexed-8bit.bmp",
       [](auto& b) { Put(b, kColoursUsed, 200, 4), b.resize(54 + 4 * 100); },
       "broken picture: the bitmap palette is cut off"},
      {"depth of 2 bits", "indexed-4bit.bmp", [](auto& b) { Put(b, kBits, 2, 2); },
       "broken picture: unsupported bitmap depth of 2 bits"},
      {"RLE8 on 24 bits", "rgb-24bit.bmp", [](auto& b) { Put(b, kCompression, 1, 4); },
       "broken picture: unsupported bitmap compression 1 at 24 bits"},
      {"embedded JPEG", "rgb-24bit.bmp", [](auto& b) { Put(b, kCompression, 4, 4); },
       "broken picture: unsupported bitmap compression 4 at 24 bits"},
      {"mask with a gap", "bitfields-16bit-565.bmp", [](auto& b) { Put(b, 54, 0xF00F, 4); },
       "broken picture: a bitmap colour mask is not one run of bits"},
      {"masks cut off", "bitfields-16bit-565.bmp", [](auto& b) { b.resize(60); },
       "broken picture: the bitmap colour masks are cut off"},
      {"most negative height", "rgb-24bit.bmp", [](auto& b) { Put(b, kHeight, 0x80000000u, 4); },
       "broken picture: impossible bitmap size 13 x 2147483648"},
      {"zero height", "rgb-24bit.bmp", [](auto& b) { Put(b, kHeight, 0, 4); },
       "broken picture: the bitmap header gives a size of 13 x 0 pixels"},
      {"widest width", "rgb-24bit.bmp", [](auto& b) { Put(b, kWidth, INT_MAX, 4); },
       "broken picture: impossible bitmap size 2147483647 x 7"},
      {"top-down RLE", "rle8.bmp",
       [](auto& b) { Put(b, kHeight, static_cast<std::uint32_t>(-7), 4); },
       "broken picture: a compressed bitmap cannot be top-down"},
      {"RLE data ends early", "rle8.bmp", [](auto& b) { b.resize(b.size() - 12); },
       "broken picture: the file is truncated"},
      {"RLE jump past the last row, then the end", "rle4.bmp",
       [](auto& b) {
         // Replaces the end marker 0 1 with two jumps, each written 0 2 dx dy: the first moves
         // nowhere, the second 255 rows on, far beyond the 7 there are. The final 0 1 then ends
         // the picture properly.
         b.resize(b.size() - 2), b.insert(b.end(), {0, 2, 0, 0, 0, 2, 0, 255, 0, 1});
       },
       ""},
      // Every pixel is there, but without the end marker nothing shows the file is whole.
      {"RLE jump past the last row, no end", "rle4.bmp",
       [](auto& b) {
         b.resize(b.size() - 2), b.insert(b.end(), {0, 2, 0, 0, 0, 2, 0, 255});
       },
       "broken picture: the file is truncated"},
      {"RLE8 last line end, no end marker", "rle8.bmp",
       [](auto& b) {
         // 0 0 ends a line but not the picture, so finishing the last row does not count as the
         // end.
         b.resize(b.size() - 2), b.insert(b.end(), {0, 0});
       },
       "broken picture: the file is truncated"},
      {"RLE8 end marker cut to one byte", "rle8.bmp", [](auto& b) { b.resize(b.size() - 1); },
       "broken picture: the file is truncated"},
      {"RLE8 end marker cut off", "rle8.bmp", [](auto& b) { b.resize(b.size() - 2); },
       "broken picture: the file is truncated"},
      {"RLE8 line end and end marker", "rle8.bmp",
       [](auto& b) {
         b.resize(b.size() - 2), b.insert(b.end(), {0, 0, 0, 1});
       },
       ""},
      {"above the pixel limit", "rgb-24bit.bmp",
       [](auto& b) { Put(b, kWidth, 10000, 4), Put(b, kHeight, 7000, 4); },
       "picture too large: 10000 x 7000 pixels (at most 64 megapixels)"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = FileBytes(c.fixture);
    // The damages write at fixed header offsets without a bounds check. A missing fixture arrives
    // here as an empty vector and has to stop the test before that.
    ASSERT_GT(bytes.size(), 54u) << c.fixture;
    c.damage(bytes);
    const PictureLoad picture = DecodePicture(bytes);
    EXPECT_EQ(picture.failure, c.reason) << c.what;
    // Pixels are present exactly when the load succeeded, so a refused file must not leave a
    // partly decoded picture behind.
    EXPECT_EQ(picture.picture.pixels.empty(), !picture) << c.what;
  }
}

TEST(BmpReader, RunsAndStretchesPastTheRowEndAreClipped) {
  std::vector<std::uint8_t> bytes = FileBytes("rle8.bmp");
  // Reads only the low byte of the four-byte offset, which holds as long as the fixture's pixel
  // data starts before byte 256. The same applies to the 5-6-5 test below.
  const std::size_t data = bytes[kDataOffset];
  // A run of 255 pixels and an absolute stretch of 20 on a 13-pixel row, then the end.
  const std::vector<std::uint8_t> stream = {255, 3,  0,  20, 1,  2,  3, 4, 5, 6, 7, 8, 9,
                                            10,  11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 0, 1};
  // Keeps the header and palette and replaces only the compressed rows. The stretch has an even
  // count of 20 indices, so no padding byte is due before the end marker.
  bytes.resize(data);
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  const PictureLoad picture = DecodePicture(bytes);
  ASSERT_TRUE(picture) << picture.failure;
  EXPECT_EQ(picture.picture.width, 13);
}

// Variants written from one picture must agree with each other pixel for pixel.
TEST(BmpReader, VariantsOfOnePictureGiveTheSamePixels) {
  struct Pair {
    const char* one;
    const char* other;
  };
  for (const Pair& p :
       {Pair{"rgb-24bit.bmp", "rgb-24bit-top-down.bmp"},
        Pair{"indexed-8bit.bmp", "indexed-8bit-top-down.bmp"},
        Pair{"indexed-4bit.bmp", "core-header-4bit.bmp"}, Pair{"rgb-24bit.bmp", "rgb-32bit.bmp"},
        Pair{"rgb-24bit.bmp", "bitfields-32bit.bmp"}, Pair{"rle8.bmp", "rle4.bmp"}}) {
    const PictureLoad one = DecodePicture(FileBytes(p.one));
    const PictureLoad other = DecodePicture(FileBytes(p.other));
    // Both loads must succeed before the comparison: two refused files would both have empty
    // pixels and pass as equal.
    ASSERT_TRUE(one) << p.one << ": " << one.failure;
    ASSERT_TRUE(other) << p.other << ": " << other.failure;
    // Compares the whole buffers, so both variants must come out with the same row order and
    // stride, whichever way up the file stores its rows.
    EXPECT_EQ(one.picture.pixels, other.picture.pixels) << p.one << " and " << p.other;
  }
}

TEST(BmpReader, SixteenBitChannelsBecomeTheTopBitsOfEachColour) {
  // One 5-6-5 pixel of full red, half green and no blue.
  std::vector<std::uint8_t> bytes = FileBytes("bitfields-16bit-565.bmp");
  const std::size_t data = bytes[kDataOffset];
  // 13 pixels of 2 bytes take 26 bytes, padded to 28, so six rows lie before this one. The value
  // is 0xFC00: red 31, green 32, blue 0.
  Put(bytes, data + 28 * 6, 0xF800 | 32 << 5, 2);  // top-left pixel: last row stored
  const PictureLoad picture = DecodePicture(bytes);
  ASSERT_TRUE(picture) << picture.failure;
  // Decoded rows stay bottom-up like the stored ones, so the top of the picture is row 6 of 0 to
  // 6.
  const std::uint8_t* topLeft = picture.picture.pixels.data() + 6 * picture.picture.stride;
  // Pixels are in blue, green, red order. The low bits are filled with zeros, so full red becomes
  // 248 and not 255, and green 32 becomes 128.
  EXPECT_EQ(topLeft[2], 31 << 3);
  EXPECT_EQ(topLeft[1], 32 << 2);
  EXPECT_EQ(topLeft[0], 0);
}

}  // namespace
}  // namespace kelvaro
