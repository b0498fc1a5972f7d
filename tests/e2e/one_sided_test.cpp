// The one-sided attempt at the driver's twenty thresholds on pictures as they come: Compact
// PDF417 and symbols cut on the right, turned, scaled, noisy and JPEG-compressed, and the
// development corpus. Whatever it reads must be the payload drawn.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "decoder/decode_codewords.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/one_sided_pass.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/attempt_schedule.h"
#include "tests/e2e/degrade.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using Payload = std::vector<std::uint8_t>;
using Pass = PassStatus (*)(PDF417&, std::int32_t, std::int32_t);

// The first payload that `pass` and the decoder give at the driver's thresholds, on the framed
// picture restored before each attempt.
std::optional<Payload> ReadAtTwentyThresholds(const Raster& raster, Pass pass) {
  PDF417 object;
  object.image = AddWhiteBorder(testing::OwnedImageBuffer(raster));
  ImageBuffer pristine{};
  CopyImageBuffer(object.image, pristine);
  // Estimated once, before any pass has worked on the image, so that every attempt derives its
  // threshold from the same t0.
  const std::int32_t t0 = EstimateBrightness(object.image);
  DecodedSymbol text;
  std::optional<Payload> payload;
  // The loop ends at the first payload, right or wrong: a misread at an early threshold is
  // returned and cannot be hidden by a correct read at a later one.
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts && !payload; ++attempt) {
    // Attempt 0 runs on the buffer already in place, which still equals the copy. Later attempts
    // drop the used buffer and start from fresh pixels, so no attempt depends on what the one
    // before left behind.
    if (attempt > 0) {
      ReleaseImageBuffer(object.image);
      CopyImageBuffer(pristine, object.image);
    }
    SetThreshold(object, static_cast<std::uint8_t>(AttemptThreshold(t0, attempt)));
    // A pass that does not read and a decode below zero both just move on to the next threshold; a
    // decode result of 0 counts as success.
    if (pass(object, kPassRowStep, kPassSampleLineCount) != PassStatus::kRead) continue;
    if (DecodeCodewords(object.matrix, text) < 0) continue;
    const auto& content = text.payload;
    // Even an empty payload sets the optional, so it ends the loop and is counted as read or
    // wrong, not as refused.
    payload = Payload(content.begin(), content.end());
  }
  ReleaseImageBuffer(pristine);
  return payload;
}

// Each result lands in exactly one counter. A refusal is an acceptable outcome for a damaged
// picture, while a wrong payload is what the tests exist to catch.
struct Tally {
  int read = 0;
  int refused = 0;
  int wrong = 0;
  void Count(const std::optional<Payload>& got, const Payload& expected) {
    if (!got) {
      ++refused;
    } else if (*got == expected) {
      ++read;
    } else {
      ++wrong;
    }
  }
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << t.read << " read, " << t.refused << " refused, " << t.wrong << " wrong";
}

// Whitens pixel column x and everything right of it. An x below 0 blanks the whole picture and an
// x at or past the width changes nothing. All three channels get 255, so neither channel order nor
// row order matters.
void BlankFrom(Raster& raster, std::int32_t x) {
  for (std::int32_t y = 0; y < raster.height; ++y) {
    std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride);
    for (std::int32_t i = std::max(x, 0); i < raster.width; ++i) {
      row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = 255;
    }
  }
}

// The mirror image of BlankFrom, with x exclusive: column x itself survives. The clamp is in
// pixels and the factor 3 turns it into bytes, so the fill stays inside the row's pixels for an x
// outside the picture too.
void BlankBefore(Raster& raster, std::int32_t x) {
  for (std::int32_t y = 0; y < raster.height; ++y) {
    std::uint8_t* row = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride);
    std::fill(row, row + 3 * std::clamp(x, 0, raster.width), 255);
  }
}

// Kinds take turns by index, which gives 30 pictures of each. Both passes see the same degraded
// picture, so their tallies can be compared directly.
TEST(OneSidedRoute, DegradedCompactAndCutSymbolsAreReadRightOrRefused) {
  std::mt19937 random(20261219);
  constexpr int kPictures = 120;
  constexpr int kKinds = 4;
  const char* const kinds[] = {"compact", "cut on the right", "whole", "cut on the left"};
  std::array<Tally, kKinds> twoSided;
  std::array<Tally, kKinds> oneSided;
  for (int i = 0; i < kPictures; ++i) {
    const int kind = i % kKinds;
    // 1 to 200 bytes, each from 32 to 126, the printable ASCII range.
    Payload data(1 + random() % 200);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(32 + random() % 95);
    testing::SymbolRequest request;
    request.data = data;
    request.columns = 1 + static_cast<std::int32_t>(random() % 20);
    request.securityLevel = 2 + static_cast<std::int32_t>(random() % 7);
    request.compact = kind == 0;
    const testing::ModuleRows symbol = testing::EncodePdf417(request);
    const int module = 2 + static_cast<int>(random() % 3);
    int rowHeight = module * (2 + static_cast<int>(random() % 4));
    // Low symbols get taller rows, rounded up so that the symbol is at least 40 px high: 3 rows of
    // 4 px would be 12 px, so the row height becomes (40 + 2) / 3 = 14 and the symbol 42 px.
    if (symbol.rows * rowHeight < 40) rowHeight = (40 + symbol.rows - 1) / symbol.rows;
    const testing::DrawRequest draw{module, rowHeight, 6 * module};
    Raster clean = testing::DrawSymbol(symbol, draw);
    // Here `lost` counts modules from the right edge, at least 9 of them, half the 18-module stop
    // pattern. With 120 modules of 2 px, a 12 px margin and 20 lost, blanking starts at 12 + 100 *
    // 2 = 212. The modulus must stay positive: the narrowest full symbol, with one data column,
    // has 86 modules and leaves 18.
    if (kind == 1) {
      // Somewhere from the middle of the first data column to the stop pattern's middle.
      const auto lost = 9 + static_cast<std::int32_t>(
                                random() % static_cast<unsigned>(symbol.width - 51 - 9 - 8));
      BlankFrom(clean, draw.margin + (symbol.width - lost) * module);
    }
    // Here `lost` counts from the left edge and runs from 4 to 42 modules. The start pattern and
    // the left row indicator take 17 each, so 42 lies inside the first data column, which begins
    // at 34.
    if (kind == 3) {
      // Into the start pattern, up to the middle of the first data column.
      const auto lost = 4 + static_cast<std::int32_t>(random() % 39);
      BlankBefore(clean, draw.margin + lost * module);
    }
    const LoadedPicture loaded =
        testing::ThroughJpeg(testing::Degrade(testing::ImageFromRaster(clean), random),
                             50 + static_cast<int>(random() % 45));
    // Fatal, because the export below needs a loaded picture.
    ASSERT_TRUE(loaded) << loaded.failure;
    const Raster picture = ExportRaster(loaded.image);
    const std::size_t k = static_cast<std::size_t>(kind);
    twoSided[k].Count(ReadAtTwentyThresholds(picture, RecognitionPass), data);
    const std::optional<Payload> got = ReadAtTwentyThresholds(picture, RecognitionPassOneSided);
    oneSided[k].Count(got, data);
    // A refusal passes. The check is non-fatal, so the remaining pictures still run and the
    // tallies printed at the end are complete.
    EXPECT_TRUE(!got || *got == data)
        << "picture " << i << " (" << kinds[k] << "): a wrong payload";
  }
  for (std::size_t k = 0; k < kKinds; ++k) {
    std::cout << kinds[k] << ": two-sided " << twoSided[k] << "; one-sided " << oneSided[k] << "\n";
    EXPECT_EQ(twoSided[k].wrong, 0) << kinds[k];
  }
  // A route that refused every compact symbol would pass the checks above.
  EXPECT_GT(oneSided[0].read, oneSided[0].refused) << "compact";
}

// Empty fields between tabs are kept, so positions stay fixed, but an empty field after a final
// tab is not returned. An empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Two digits make a byte: "4B45" gives 0x4B, 0x45. An odd last digit is ignored, and a pair that
// does not start with a hex digit makes std::stoi throw.
Payload FromHex(const std::string& hex) {
  Payload bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The corpus has whole symbols only; the route must not misread any of them on any threshold.
TEST(OneSidedRoute, NeverMisreadsACorpusPicture) {
  const std::string folder = KELVARO_CORPUS_DIR;
  std::ifstream manifest(folder + "/manifest.tsv");
  ASSERT_TRUE(manifest) << folder;
  Tally twoSided;
  Tally oneSided;
  int gained = 0;
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    const std::vector<std::string> fields = Fields(line);
    // Only field 0, the picture's file name, and field 7, its payload in hex, are used; the check
    // keeps both indexes in range.
    ASSERT_GE(fields.size(), 8u) << line;
    const LoadedPicture loaded = LoadPictureFile(QString::fromStdString(folder + "/" + fields[0]));
    ASSERT_TRUE(loaded) << fields[0] << ": " << loaded.failure;
    const Payload expected = FromHex(fields[7]);
    const Raster picture = ExportRaster(loaded.image);
    const std::optional<Payload> before = ReadAtTwentyThresholds(picture, RecognitionPass);
    const std::optional<Payload> got = ReadAtTwentyThresholds(picture, RecognitionPassOneSided);
    twoSided.Count(before, expected);
    oneSided.Count(got, expected);
    // Counts pictures where only the one-sided pass gave a payload. The number is printed for
    // information and no check depends on it.
    if (!before && got) ++gained;
    EXPECT_TRUE(!got || *got == expected) << fields[0] << ": a wrong payload";
  }
  std::cout << "corpus: two-sided " << twoSided << "; one-sided " << oneSided << ", " << gained
            << " of them not read by the two-sided pass\n";
}

}  // namespace
}  // namespace kelvaro
