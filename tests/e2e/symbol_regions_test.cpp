// Sheets of two to four symbols, some compact, some cut on one side, turned, scaled, noisy and
// JPEG-compressed: read region by region at the driver's twenty thresholds, every payload found
// must be one of the sheet's.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "app/picture_loading.h"
#include "decoder/decode_codewords.h"
#include "recognizer/image/binarize.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/pass/symbol_regions.h"
#include "recognizer/search/attempt_schedule.h"
#include "tests/e2e/degrade.h"
#include "tests/e2e/raster_image.h"
#include "tests/support/symbol_sheet.h"

namespace kelvaro {
namespace {

using Payload = std::vector<std::uint8_t>;
// Ordered as text: GCC 12 at -O2 and above warns falsely on the vectors' own ordering.
struct PayloadOrder {
  bool operator()(const Payload& a, const Payload& b) const {
    const auto view = [](const Payload& p) {
      return std::string_view(reinterpret_cast<const char*>(p.data()), p.size());
    };
    return view(a) < view(b);
  }
};
using PayloadSet = std::set<Payload, PayloadOrder>;

// Every payload that some region gives at some threshold, and what the two-sided pass over the
// whole picture reads first.
struct SheetReading {
  PayloadSet regions;
  PayloadSet twoSided;
};

void Restore(PDF417& object, const ImageBuffer& pristine) {
  ReleaseImageBuffer(object.image);
  CopyImageBuffer(pristine, object.image);
}

SheetReading ReadSheet(const Raster& raster) {
  PDF417 object;
  object.image = AddWhiteBorder(testing::OwnedImageBuffer(raster));
  ImageBuffer pristine{};
  CopyImageBuffer(object.image, pristine);
  const std::int32_t t0 = EstimateBrightness(object.image);
  DecodedSymbol text;
  const auto decoded = [&](PayloadSet& into) {
    if (DecodeCodewords(object.matrix, text) < 0) return false;
    const auto& content = text.payload;
    into.emplace(content.begin(), content.end());
    return true;
  };
  SheetReading reading;
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    const auto threshold = static_cast<std::uint8_t>(AttemptThreshold(t0, attempt));
    Restore(object, pristine);
    SetThreshold(object, threshold);
    if (reading.twoSided.empty() &&
        RecognitionPass(object, kPassRowStep, kPassSampleLineCount) == PassStatus::kRead) {
      decoded(reading.twoSided);
    }
    Restore(object, pristine);
    Binarize(object.image, object.grey, object.threshold, object.stop);
    CollectCandidates(object.Reader(), object.candidateTable, kPassRowStep);
    for (const SymbolRegion& region :
         FindSymbolRegions(object.candidateTable, object.image, kPassRowStep)) {
      Restore(object, pristine);
      if (RecognitionPassInRegion(object, region, kPassRowStep, kPassSampleLineCount) ==
          PassStatus::kRead) {
        decoded(reading.regions);
      }
    }
  }
  ReleaseImageBuffer(pristine);
  return reading;
}

TEST(SymbolRegions, DegradedSheetsGiveOnlyTheirOwnPayloads) {
  std::mt19937 random(20261220);
  constexpr int kSheets = 48;
  int symbols = 0, found = 0, foundBefore = 0, wrong = 0;
  for (int sheet = 0; sheet < kSheets; ++sheet) {
    const int count = 2 + sheet % 3;
    const int module = 2 + static_cast<int>(random() % 2);
    std::vector<testing::SheetSymbol> parts;
    PayloadSet expected;
    for (int i = 0; i < count; ++i) {
      Payload data(10 + random() % 80);
      for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(32 + random() % 95);
      testing::SheetSymbol s;
      s.request.data = data;
      s.request.columns = 2 + static_cast<std::int32_t>(random() % 6);
      s.request.securityLevel = 2 + static_cast<std::int32_t>(random() % 4);
      s.request.compact = random() % 4 == 0;
      s.draw = {module, 3 * module, 0};
      // Now and then one loses its stop pattern and right indicator, or its start pattern.
      const unsigned damage = random() % 8;
      if (damage == 0 && !s.request.compact) s.modulesCut = 35;
      if (damage == 1) s.modulesCutLeft = 17;
      parts.push_back(s);
      expected.insert(data);
    }
    // Side by side, stacked, or two bands.
    const int across = std::array<int, 3>{count, 1, 2}[random() % 3];
    const testing::SheetLayout layout{across, 12 + static_cast<std::int32_t>(random() % 30), 0, 20};
    const QImage picture =
        testing::Degrade(testing::ImageFromRaster(testing::DrawSheet(parts, layout)), random);
    const LoadedPicture loaded =
        testing::ThroughJpeg(picture, 60 + static_cast<int>(random() % 35));
    ASSERT_TRUE(loaded) << loaded.failure;
    const SheetReading reading = ReadSheet(ExportRaster(loaded.image));
    symbols += count;
    for (const Payload& p : reading.regions) {
      if (expected.contains(p)) {
        ++found;
      } else {
        ++wrong;
        ADD_FAILURE() << "sheet " << sheet << ": a payload that is none of its symbols'";
      }
    }
    for (const Payload& p : reading.twoSided) foundBefore += expected.contains(p) ? 1 : 0;
  }
  std::cout << kSheets << " sheets of " << symbols << " symbols: the two-sided pass reads "
            << foundBefore << ", region by region " << found << " (" << wrong << " wrong)\n";
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kelvaro
