/*
 * Checks the application's picture loading, which hands out a QImage or the reason there is none.
 * Most tests load a fixture, assert that the result is true, and only then look at the image,
 * either directly or as a raster made by PictureFromImage. The two forms count rows from opposite
 * ends: QImage from the top, the raster from the bottom. Refused pictures must leave the image
 * null and carry the loader's words in failure. The last tests take the conversions alone, there
 * and back, and with a null image.
 */
#include "app/picture_loading.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace kelvaro {
namespace {

// An empty name gives the fixtures folder itself, which the refusal cases use to load a directory.
QString Fixture(const char* name) {
  return QString(KELVARO_FIXTURES_DIR "/") + name;
}

// Blue, green, red of raster pixel (x, y), y counted from the bottom row.
std::array<int, 3> Pixel(const Picture& raster, int x, int y) {
  // The stride steps from row to row and includes padding: with 12 bytes a row, pixel (1, 1)
  // starts at byte 15.
  const std::uint8_t* p = raster.pixels.data() + y * raster.stride + 3 * x;
  return {p[0], p[1], p[2]};
}

// The values pass through a QImage and back here, so a conversion that swaps red and blue or
// forgets to flip the rows fails as surely as a wrong decoder.
TEST(LoadPictureFile, LosslessFormatsGiveTheBottomUpBlueGreenRedRaster) {
  for (const char* name : {"colors-3x2.bmp", "colors-3x2.png", "colors-3x2.gif"}) {
    const LoadedPicture picture = LoadPictureFile(Fixture(name));
    ASSERT_TRUE(picture) << name << ": " << picture.failure;
    const Picture raster = PictureFromImage(picture.image);
    EXPECT_EQ(raster.width, 3);
    EXPECT_EQ(raster.height, 2);
    EXPECT_EQ(raster.stride, 12);  // 9 bytes rounded up to a multiple of 4
    // Two rows of 12 bytes. Pixel reads without a bounds check, so the test must stop if the size
    // is off.
    ASSERT_EQ(raster.pixels.size(), 24u);
    // The picture's top row is red, green, blue; its bottom row is stored first.
    EXPECT_EQ(Pixel(raster, 0, 1), (std::array<int, 3>{0, 0, 255})) << name;
    EXPECT_EQ(Pixel(raster, 1, 1), (std::array<int, 3>{0, 255, 0})) << name;
    EXPECT_EQ(Pixel(raster, 2, 1), (std::array<int, 3>{255, 0, 0})) << name;
    // Raster row 0 is the picture's lower row; its first pixel is red 10, green 20, blue 30.
    EXPECT_EQ(Pixel(raster, 0, 0), (std::array<int, 3>{30, 20, 10})) << name;
    EXPECT_EQ(Pixel(raster, 1, 0), (std::array<int, 3>{50, 100, 200})) << name;
  }
}

TEST(LoadPictureFile, Jpeg) {
  const LoadedPicture picture = LoadPictureFile(Fixture("grey-40x30.jpg"));
  ASSERT_TRUE(picture) << picture.failure;
  const Picture raster = PictureFromImage(picture.image);
  EXPECT_EQ(raster.width, 40);
  EXPECT_EQ(raster.height, 30);
  EXPECT_EQ(raster.stride, 120);
  // The middle of the picture is compared with a tolerance of 3, since JPEG does not keep exact
  // values.
  for (int channel : Pixel(raster, 20, 15)) EXPECT_NEAR(channel, 90, 3);
}

TEST(LoadPictureFile, TransparentPixelsAreLaidOnWhite) {
  for (const char* name : {"transparent-4x4.png", "transparent-4x4.gif"}) {
    const LoadedPicture picture = LoadPictureFile(Fixture(name));
    ASSERT_TRUE(picture) << name << ": " << picture.failure;
    const Picture raster = PictureFromImage(picture.image);
    // The bottom-left corner is transparent in both fixtures, so white here comes from the
    // background laid under it.
    EXPECT_EQ(Pixel(raster, 0, 0), (std::array<int, 3>{255, 255, 255})) << name;
    EXPECT_EQ(Pixel(raster, 1, 2), (std::array<int, 3>{0, 0, 0})) << name;  // top-left (1, 1)
  }
}

TEST(LoadPictureFile, FormatIsToldByContentNotByName) {
  // The folder and the copy in it are deleted when dir goes out of scope, even if an assertion
  // leaves the test early.
  QTemporaryDir dir;
  const QString renamed = dir.filePath("really-a-bitmap.gif");
  // QFile::copy refuses to overwrite an existing file and returns false; the fresh folder rules
  // that out.
  ASSERT_TRUE(QFile::copy(Fixture("colors-3x2.bmp"), renamed));
  const LoadedPicture picture = LoadPictureFile(renamed);
  ASSERT_TRUE(picture) << picture.failure;
  EXPECT_EQ(picture.image.width(), 3);
}

TEST(LoadPictureFile, BadFilesAreRefusedWithAReason) {
  struct Case {
    const char* fixture;
    const char* reason;
  };
  // The reasons are fragments, because the decoder's own words may follow "broken picture".
  for (const Case& c : {
           Case{"does-not-exist.jpg", "no such file"}, Case{"empty.jpg", "empty file"},
           Case{"random-bytes.jpg", "not a JPEG, bitmap, GIF or PNG picture"},
           Case{"text.gif", "not a JPEG, bitmap, GIF or PNG picture"},
           Case{"truncated.jpg", "broken picture"}, Case{"corrupted.jpg", "broken picture"},
           Case{"huge-header-100000x100000.bmp", "broken picture"},
           Case{"huge-screen-65535x65535.gif", "broken picture"},
           Case{"zero-width.bmp", "broken picture"}, Case{"negative-width.bmp", "broken picture"},
           Case{"", "is a directory"},  // the fixtures folder itself
       }) {
    const LoadedPicture picture = LoadPictureFile(Fixture(c.fixture));
    EXPECT_FALSE(picture) << c.fixture;
    // The window can tell a refusal by the null image, so no partial picture may come with the
    // message.
    EXPECT_TRUE(picture.image.isNull()) << c.fixture;
    // Finds the fragment anywhere in the message, so text before or after it does not matter.
    EXPECT_NE(picture.failure.find(c.reason), std::string::npos)
        << c.fixture << ": " << picture.failure;
  }
}

TEST(LoadPictureFile, PicturesAboveTheSizeLimitAreRefusedBeforeDecoding) {
  // A well-formed 9000 × 8000 bitmap header (72 megapixels) with no pixel data behind it.
  QByteArray bmp("BM", 2);
  // Appends the value's low bytes first. For 8000, which is 0x1F40, four bytes become 40 1F 00 00.
  auto put = [&bmp](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(54, 4), put(0, 4), put(54, 4);                  // file size, reserved, data offset
  put(40, 4), put(9000, 4), put(8000, 4), put(1, 2);  // header size, width, height, planes
  // Bits a pixel, then six zero fields that complete the 40-byte header; the array ends there, at
  // byte 54.
  put(24, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  const LoadedPicture picture = DecodePicture(bmp);
  EXPECT_FALSE(picture);
  // With no pixel data present, a decoder that started on the pixels would report a broken file;
  // "too large" shows that the size was judged first.
  EXPECT_NE(picture.failure.find("too large"), std::string::npos) << picture.failure;
}

TEST(LoadPictureFile, TaggedPhotosAreShownUpright) {
  // Stored 16 wide and 32 high, tagged to be turned a quarter clockwise.
  const LoadedPicture turned = LoadPictureFile(Fixture("orientation-6.jpg"));
  const LoadedPicture upright = LoadPictureFile(Fixture("orientation-1.jpg"));
  ASSERT_TRUE(turned) << turned.failure;
  ASSERT_TRUE(upright) << upright.failure;
  // The sides must be swapped from 16 x 32; an ignored tag would fail here.
  EXPECT_EQ(turned.image.size(), QSize(32, 16));
  // In a clockwise quarter turn, shown pixel (2, 2) comes from stored column 2, row 31 - 2 = 29,
  // near the lower left corner. A turn the wrong way would bring in another corner.
  const QRgb shown = turned.image.pixel(2, 2), expected = upright.image.pixel(2, 2);
  // The two files are compressed separately, so each channel may differ by up to 6.
  EXPECT_NEAR(qRed(shown), qRed(expected), 6);
  EXPECT_NEAR(qGreen(shown), qGreen(expected), 6);
  EXPECT_NEAR(qBlue(shown), qBlue(expected), 6);
}

TEST(LoadPictureFile, TheLoadersReasonReachesTheWindow) {
  const LoadedPicture picture = LoadPictureFile(Fixture("truncated.bmp"));
  EXPECT_TRUE(picture.image.isNull());
  // Compares the whole message, so a prefix added or words lost on the way from the loader would
  // fail.
  EXPECT_EQ(picture.failure, "broken picture: the file is truncated");
}

TEST(ImageFromPicture, RasterAndImageRoundTrip) {
  const LoadedPicture picture = LoadPictureFile(Fixture("colors-3x2.png"));
  ASSERT_TRUE(picture) << picture.failure;
  EXPECT_EQ(picture.image.pixel(0, 0), qRgb(255, 0, 0));  // top-left is red
  const Picture raster = PictureFromImage(picture.image);
  // The rows are flipped on the way out and again on the way back, so the result must equal the
  // loaded image in content.
  EXPECT_EQ(ImageFromPicture(raster), picture.image);
}

// A refused load leaves such an image, so the conversion must cope with having no rows to read.
TEST(PictureFromImage, NullImageGivesAnEmptyRaster) {
  const Picture raster = PictureFromImage(QImage());
  EXPECT_EQ(raster.width, 0);
  EXPECT_EQ(raster.height, 0);
  EXPECT_TRUE(raster.pixels.empty());
}

}  // namespace
}  // namespace kelvaro
