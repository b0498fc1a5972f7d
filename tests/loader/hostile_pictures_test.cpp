// The loader against pictures made to cost memory: headers that declare more pixels than their
// data can hold, strips too long once framed, and what decoding counts before it allocates.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "loader/picture_file.h"
#include "recognizer/image/frame_picture.h"
#include "tests/support/white_strip.h"

namespace kelvaro {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::ifstream file(std::string(KELVARO_FIXTURES_DIR "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Decodes with an admission that records what it was asked and answers `answer`.
struct Admitted {
  PictureLoad loaded;
  std::optional<PictureNeed> asked;
};

Admitted DecodeAsking(std::span<const std::uint8_t> bytes, const std::string& answer = {}) {
  Admitted result;
  result.loaded = DecodePicture(bytes, [&](const PictureNeed& need) {
    result.asked = need;
    return answer;
  });
  return result;
}

constexpr std::int64_t kMiB = 1024 * 1024;

// The committed fixtures, one a kind: refused for their size before any pixel memory is taken,
// or, where the format has no least size for its data, admitted with all that decoding holds.
TEST(HostilePictures, EachKindIsRefusedOrCountedBeforeDecoding) {
  struct Case {
    const char* fixture;
    const char* refusal;        // empty: the admission is asked (and refuses here)
    std::int64_t leastCounted;  // what the admission must have been told at least
  };
  const std::int64_t raster8192 = PictureBytes(8192, 8192);
  for (const Case& c : {
           Case{"hostile/progressive-cmyk-8192x8192.jpg",
                "broken picture: 219 bytes cannot hold the 8192 x 8192 pixels the header "
                "declares",
                0},
           Case{"hostile/one-scan-a-component-8192x8192.jpg",
                "broken picture: 358 bytes cannot hold the 8192 x 8192 pixels the header "
                "declares",
                0},
           // Four components of 8192 x 8192 two-byte coefficients, and the raster.
           Case{"hostile/arithmetic-progressive-cmyk-8192x8192.jpg", "", raster8192 + 512 * kMiB},
           Case{"hostile/tiny-data-8000x8000.png",
                "broken picture: 69 bytes cannot hold the 8000 x 8000 pixels the header declares",
                0},
           Case{"hostile/interlaced-tiny-data-8000x8000.png",
                "broken picture: 69 bytes cannot hold the 8000 x 8000 pixels the header declares",
                0},
           Case{"hostile/tiny-data-8000x8000.gif",
                "broken picture: 49 bytes cannot hold the 8000 x 8000 pixels the header declares",
                0},
           Case{"hostile/rle8-end-marker-only-8000x8000.bmp", "", PictureBytes(8000, 8000)},
       }) {
    const std::vector<std::uint8_t> bytes = FileBytes(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.fixture;
    const Admitted result = DecodeAsking(bytes, "refused by the caller");
    EXPECT_TRUE(result.loaded.picture.pixels.empty()) << c.fixture;
    if (c.refusal[0] != '\0') {
      EXPECT_EQ(result.loaded.failure, c.refusal) << c.fixture;
      EXPECT_FALSE(result.asked) << c.fixture;
      continue;
    }
    EXPECT_EQ(result.loaded.failure, "refused by the caller") << c.fixture;
    ASSERT_TRUE(result.asked) << c.fixture;
    EXPECT_GE(result.asked->decodeBytes, c.leastCounted) << c.fixture;
  }
}

// A JPEG written by libjpeg, all white: `progressive`, or sequential with colour subsampled.
std::vector<std::uint8_t> WhiteJpeg(int width, int height, int components, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  info.optimize_coding = TRUE;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width * components), 255);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The largest square picture, well compressed, reads; cut down to its first scan's start it is
// the bomb the size check exists for.
TEST(HostilePictures, AGenuineLargestProgressiveJpegReadsAndItsHeadersAloneDoNot) {
  const std::vector<std::uint8_t> jpeg = WhiteJpeg(8192, 8192, 3, true);
  const Admitted whole = DecodeAsking(jpeg);
  ASSERT_TRUE(whole.loaded) << whole.loaded.failure;
  EXPECT_EQ(whole.loaded.picture.width, 8192);
  ASSERT_TRUE(whole.asked);
  // The raster and, for the luminance and the two subsampled colours, 2 bytes a coefficient.
  EXPECT_GE(whole.asked->decodeBytes, PictureBytes(8192, 8192) + 8192LL * 8192 * 3);
  std::size_t firstScan = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size() && firstScan == 0; ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) firstScan = i;
  }
  ASSERT_GT(firstScan, 0u);
  std::vector<std::uint8_t> headers(jpeg.begin(), jpeg.begin() + static_cast<long>(firstScan));
  const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<long>(firstScan),
                                       jpeg.begin() + static_cast<long>(firstScan) + 200);
  headers.insert(headers.end(), scan.begin(), scan.end());
  headers.insert(headers.end(), {0xFF, 0xD9});
  const Admitted bomb = DecodeAsking(headers);
  EXPECT_EQ(bomb.loaded.failure, "broken picture: " + std::to_string(headers.size()) +
                                     " bytes cannot hold the 8192 x 8192 pixels the header "
                                     "declares");
  EXPECT_FALSE(bomb.asked);
}

// The loader cannot see the recognizer's frame; its limit must count the same border.
static_assert(kRecognitionBorder == kFrameBorder);

// Framed with the recognition's border, a strip of one pixel holds 21 times its pixels: beyond
// the framed size of the largest square picture it is refused from its header.
TEST(HostilePictures, StripsAreRefusedWhenFramedTheyHoldMoreThanTheLargestSquare) {
  struct Case {
    std::uint32_t width, height;
    const char* refusal;  // empty: it loads
  };
  for (const Case& c : {
           Case{1, 67108864,
                "picture too large: 1 x 67108864 pixels, 21 x 67108884 with the recognition's "
                "white border (at most 8212 x 8212)"},
           Case{67108864, 1,
                "picture too large: 67108864 x 1 pixels, 67108884 x 21 with the recognition's "
                "white border (at most 8212 x 8212)"},
           Case{1, 4194304,
                "picture too large: 1 x 4194304 pixels, 21 x 4194324 with the recognition's "
                "white border (at most 8212 x 8212)"},
           Case{1, 3000000, ""},
           Case{8192, 8192, ""},
       }) {
    const std::vector<std::uint8_t> png = testing::WhiteStripPng(c.width, c.height);
    const Admitted result = DecodeAsking(png);
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    if (c.refusal[0] != '\0') {
      EXPECT_EQ(result.loaded.failure, c.refusal) << name;
      EXPECT_FALSE(result.asked) << name;
      continue;
    }
    ASSERT_TRUE(result.loaded) << name << ": " << result.loaded.failure;
    EXPECT_EQ(result.loaded.picture.height, static_cast<std::int32_t>(c.height)) << name;
  }
}

// The caller's refusal ends every format's decoding before its raster, and its answer is the
// reason given; what it is told counts at least the raster.
TEST(HostilePictures, TheAdmissionIsAskedOnceBeforeTheRasterInEveryFormat) {
  for (const char* name : {"colors-3x2.bmp", "colors-3x2.png", "colors-3x2.gif", "grey-40x30.jpg",
                           "orientation-6.jpg", "formats/interlaced.png"}) {
    const std::vector<std::uint8_t> bytes = FileBytes(name);
    int asked = 0;
    PictureNeed need;
    const PictureLoad refused = DecodePicture(bytes, [&](const PictureNeed& n) {
      ++asked;
      need = n;
      return std::string("no memory left for it");
    });
    EXPECT_EQ(refused.failure, "no memory left for it") << name;
    EXPECT_TRUE(refused.picture.pixels.empty()) << name;
    EXPECT_EQ(asked, 1) << name;
    EXPECT_GE(need.decodeBytes, PictureBytes(need.width, need.height)) << name;
    const PictureLoad admitted = DecodePicture(bytes, [](const PictureNeed&) { return ""; });
    ASSERT_TRUE(admitted) << name << ": " << admitted.failure;
    // Orientation 6 turns the stored picture a quarter: the need is that of the stored one.
    EXPECT_EQ(need.width * need.height, admitted.picture.width * admitted.picture.height) << name;
  }
}

}  // namespace
}  // namespace kelvaro
