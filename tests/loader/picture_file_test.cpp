// The loader on whole files: what each format gives, and every refusal with its reason.
#include "loader/picture_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(KELVARO_FIXTURES_DIR "/") + name;
}

// Blue, green, red of raster pixel (x, y), y counted from the bottom row.
std::array<int, 3> Pixel(const Picture& raster, int x, int y) {
  // Rows are stride bytes apart, not 3 times the width. In a 3 x 2 raster with stride 12, pixel
  // (2, 1) starts at byte 12 + 6 = 18.
  const std::uint8_t* p = raster.pixels.data() + y * raster.stride + 3 * x;
  return {p[0], p[1], p[2]};
}

// A file that cannot be opened gives an empty vector and no error, so callers check the result
// before relying on it. Binary mode keeps the bytes unchanged on platforms that translate line
// ends.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(LoadPictureFile, LosslessFormatsGiveTheBottomUpBlueGreenRedRaster) {
  // The three files hold the same picture, so one set of expected values serves them all.
  for (const char* name : {"colors-3x2.bmp", "colors-3x2.png", "colors-3x2.gif"}) {
    const PictureLoad picture = LoadPictureFile(Fixture(name));
    ASSERT_TRUE(picture) << name << ": " << picture.failure;
    const Picture& raster = picture.picture;
    EXPECT_EQ(raster.width, 3);
    EXPECT_EQ(raster.height, 2);
    EXPECT_EQ(raster.stride, 12);  // 9 bytes rounded up to a multiple of 4
    // Pixel does no bounds check, so a raster of another size must end the test here.
    ASSERT_EQ(raster.pixels.size(), 24u);
    // The picture's top row is red, green, blue; its bottom row is stored first.
    EXPECT_EQ(Pixel(raster, 0, 1), (std::array<int, 3>{0, 0, 255})) << name;
    EXPECT_EQ(Pixel(raster, 1, 1), (std::array<int, 3>{0, 255, 0})) << name;
    EXPECT_EQ(Pixel(raster, 2, 1), (std::array<int, 3>{255, 0, 0})) << name;
    // Three different values a pixel expose swapped channels: this one is red 10, green 20, blue
    // 30.
    EXPECT_EQ(Pixel(raster, 0, 0), (std::array<int, 3>{30, 20, 10})) << name;
    EXPECT_EQ(Pixel(raster, 1, 0), (std::array<int, 3>{50, 100, 200})) << name;
    EXPECT_EQ(raster.pixels[9], 0) << name;  // row padding stays zero
  }
}

TEST(LoadPictureFile, Jpeg) {
  const PictureLoad picture = LoadPictureFile(Fixture("grey-40x30.jpg"));
  ASSERT_TRUE(picture) << picture.failure;
  EXPECT_EQ(picture.picture.width, 40);
  EXPECT_EQ(picture.picture.height, 30);
  // 40 pixels take 120 bytes, already a multiple of 4, so these rows have no padding.
  EXPECT_EQ(picture.picture.stride, 120);
  // JPEG is lossy, so the grey level may miss 90 by up to 3 in each channel.
  for (int channel : Pixel(picture.picture, 20, 15)) EXPECT_NEAR(channel, 90, 3);
}

TEST(LoadPictureFile, TransparentPixelsAreLaidOnWhite) {
  for (const char* name : {"transparent-4x4.png", "transparent-4x4.gif"}) {
    const PictureLoad picture = LoadPictureFile(Fixture(name));
    ASSERT_TRUE(picture) << name << ": " << picture.failure;
    // The bottom-left pixel is transparent in the fixtures and has to come out white, whatever
    // colour is stored under it.
    EXPECT_EQ(Pixel(picture.picture, 0, 0), (std::array<int, 3>{255, 255, 255})) << name;
    // The opaque black pixel shows that the white is laid underneath and not over everything.
    // Raster row 2 of 4 is the second row from the top.
    EXPECT_EQ(Pixel(picture.picture, 1, 2), (std::array<int, 3>{0, 0, 0})) << name;
  }
}

TEST(LoadPictureFile, FormatIsToldByContentNotByName) {
  // The process id in the name keeps test processes running at the same time from sharing the
  // file.
  const std::filesystem::path renamed =
      std::filesystem::temp_directory_path() /
      ("kelvaro-really-a-bitmap-" + std::to_string(getpid()) + ".gif");
  // Without overwriting, a file left behind by an interrupted run with the same process id would
  // make the copy fail.
  std::filesystem::copy_file(Fixture("colors-3x2.bmp"), renamed,
                             std::filesystem::copy_options::overwrite_existing);
  const PictureLoad picture = LoadPictureFile(renamed.string());
  // Removed before the assertion, which leaves the test on failure and would leave the file
  // behind.
  std::filesystem::remove(renamed);
  ASSERT_TRUE(picture) << picture.failure;
  EXPECT_EQ(picture.picture.width, 3);
}

TEST(LoadPictureFile, BadFilesAreRefusedWithTheirReason) {
  struct Case {
    std::string path;
    const char* reason;  // the whole message, or its start where the decoder's words follow
  };
  // Cases whose reason ends in "broken picture: " leave the rest of the wording open. The 9000 x
  // 8000 PNG has 72,000,000 pixels, above the limit even when a megapixel is counted as 1024 x
  // 1024, which makes 67,108,864.
  for (const Case& c : {
           Case{Fixture("does-not-exist.jpg"), "no such file"},
           Case{"", "no file name given"},
           Case{KELVARO_FIXTURES_DIR, "is a directory, not a picture file"},
           Case{Fixture("empty.jpg"), "empty file"},
           Case{Fixture("random-bytes.jpg"), "not a JPEG, bitmap, GIF or PNG picture"},
           Case{Fixture("text.gif"), "not a JPEG, bitmap, GIF or PNG picture"},
           Case{Fixture("truncated.jpg"),
                "broken picture: Corrupt JPEG data: premature end of data segment"},
           Case{Fixture("corrupted.jpg"),
                "broken picture: Corrupt JPEG data: 96 extraneous bytes before marker 0xd9"},
           Case{Fixture("truncated.gif"), "broken picture: the file is truncated"},
           Case{Fixture("truncated.bmp"), "broken picture: the file is truncated"},
           Case{Fixture("huge-header-100000x100000.bmp"), "broken picture: "},
           Case{Fixture("huge-screen-65535x65535.gif"), "broken picture: "},
           Case{Fixture("zero-width.bmp"), "broken picture: "},
           Case{Fixture("negative-width.bmp"), "broken picture: "},
           Case{Fixture("decompression-bomb-9000x8000.png"),
                "picture too large: 9000 x 8000 pixels (at most 64 megapixels)"},
       }) {
    const PictureLoad picture = LoadPictureFile(c.path);
    EXPECT_FALSE(picture) << c.path;
    // A refusal must not hand over a partly decoded raster along with its message.
    EXPECT_TRUE(picture.picture.pixels.empty()) << c.path;
    // Searching backwards from position 0 can match at the start only, so this is a prefix test;
    // the whole message is printed when it fails.
    EXPECT_EQ(picture.failure.rfind(c.reason, 0), 0u) << c.path << ": " << picture.failure;
  }
}

TEST(LoadPictureFile, FilesAboveTheSizeLimitAreRefusedUnread) {
  // A sparse file: its size alone must refuse it, without reading a quarter gigabyte.
  const std::filesystem::path big =
      std::filesystem::temp_directory_path() / ("kelvaro-big-" + std::to_string(getpid()) + ".bmp");
  { std::ofstream(big) << "BM"; }
  // The temporary stream above is closed at the end of its statement, so its two bytes are on disk
  // before the file grows. One byte over the limit tests the boundary itself, and the bitmap
  // signature rules out a refusal for an unknown format.
  std::filesystem::resize_file(big, kMaxPictureFileBytes + 1);
  const PictureLoad picture = LoadPictureFile(big.string());
  std::filesystem::remove(big);
  EXPECT_EQ(picture.failure, "file too large for a picture");
}

// A JPEG or PNG cut at every tenth of its length is refused, never decoded with made-up pixels.
TEST(DecodePicture, CutOffFilesAreRefusedAtAnyLength) {
  for (const char* name : {"grey-40x30.jpg", "colors-3x2.png", "colors-3x2.gif", "colors-3x2.bmp",
                           "orientation-6.jpg"}) {
    const std::vector<std::uint8_t> whole = FileBytes(Fixture(name));
    // An unreadable fixture would otherwise yield nine empty parts, which say nothing about
    // cutting.
    ASSERT_FALSE(whole.empty()) << name;
    // Tenths 1 to 9 leave out both the empty and the whole file.
    for (std::size_t tenth = 1; tenth < 10; ++tenth) {
      // Multiplying before dividing keeps the cuts apart: 105 bytes at the third tenth give 315 /
      // 10 = 31. The span only views the bytes, so whole has to outlive the decoding.
      const std::span<const std::uint8_t> part(whole.data(), whole.size() * tenth / 10);
      const PictureLoad picture = DecodePicture(part);
      EXPECT_FALSE(picture) << name << " cut at " << part.size();
      // Even the shortest part must be recognised as its format and refused as broken, not as an
      // unknown kind of file.
      EXPECT_EQ(picture.failure.rfind("broken picture", 0), 0u) << name << ": " << picture.failure;
    }
  }
}

// A progressive JPEG whose last scan repeats without end must not keep the decoder busy.
TEST(DecodePicture, EndlessProgressiveScansAreRefused) {
  const std::vector<std::uint8_t> jpeg = FileBytes(Fixture("formats/progressive.jpg"));
  // The last scan runs from the last start-of-scan marker to the end-of-image marker.
  std::size_t lastScan = 0;
  // There is no break, so the last hit stays. Scan data carries a zero after a literal 0xFF, so
  // its bytes cannot imitate the marker. Writing i + 1 < size avoids the wrap that size - 1 would
  // have for an empty file.
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
  }
  ASSERT_GT(lastScan, 0u);
  // The next steps cut two bytes off the end, which is right only if the end marker is the last
  // thing in the file.
  ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan),
                                       jpeg.end() - 2);
  // The copy drops the end marker so that the repeated scans follow the genuine ones directly.
  std::vector<std::uint8_t> endless(jpeg.begin(), jpeg.end() - 2);
  // The source is a vector of its own; inserting a range of endless into itself would use
  // iterators that growth invalidates.
  for (int i = 0; i < 600; ++i) endless.insert(endless.end(), scan.begin(), scan.end());
  // With the end marker back in place, the file is complete and cannot be refused as cut off.
  endless.insert(endless.end(), {0xFF, 0xD9});
  EXPECT_EQ(DecodePicture(endless).failure, "broken picture: too many scans in a progressive JPEG");
  // The file as written decodes.
  EXPECT_TRUE(DecodePicture(jpeg)) << DecodePicture(jpeg).failure;
}

TEST(DecodePicture, PicturesAboveThePixelLimitAreRefusedBeforeDecoding) {
  // Well-formed headers of 9000 × 8000 pixels (72 megapixels) with nothing behind them.
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  // Writes the low bytes first, as bitmaps store numbers: 9000 is 0x2328 and becomes 28 23 00 00.
  auto put = [&bmp](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // The 14-byte file header: size, reserved, and a data offset of 54 = 14 + 40, which is exactly
  // where these bytes end.
  put(54, 4), put(0, 4), put(54, 4);
  put(40, 4), put(9000, 4), put(8000, 4), put(1, 2);
  // 24 bits a pixel, then six zero fields that fill the header up to its declared 40 bytes.
  put(24, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  // The screen size is little-endian, width first: 28 23 is 9000 and 40 1F is 8000.
  const std::vector<std::uint8_t> gif = {'G',  'I',  'F',  '8', '9', 'a', 0x28,
                                         0x23, 0x40, 0x1F, 0,   0,   0};
  // A JPEG frame header is big-endian with the height first: 1F 40 is 8000, then 23 28 is 9000. An
  // empty scan and the end marker follow.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0,    11, 8,    0x1F, 0x40,
                                          0x23, 0x28, 1,    1,    0x11, 0,  0xFF, 0xDA, 0,
                                          8,    1,    1,    0,    0,    63, 0,    0xFF, 0xD9};
  // The message must be the same in all three formats, so the limit does not depend on which
  // decoder read the header.
  for (const auto& header : {bmp, gif, jpeg}) {
    const PictureLoad picture = DecodePicture(header);
    EXPECT_EQ(picture.failure, "picture too large: 9000 x 8000 pixels (at most 64 megapixels)");
  }
}

}  // namespace
}  // namespace kelvaro
