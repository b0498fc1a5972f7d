// Arbitrary rasters into the one-sided attempt and the region by region reading at a threshold
// of the schedule, as the raster pass target feeds the two-sided pass.
// Input: pixel bytes and the trailer of fuzz_raster.h; the option byte picks the attempt.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_raster.h"
#include "recognizer/image/binarize.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/one_sided_pass.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/pass/symbol_regions.h"
#include "recognizer/search/attempt_schedule.h"

namespace {

// Wide enough for three symbols side by side at two pixels a module.
constexpr std::int32_t kMaxSide = 512;

void Restore(kelvaro::PDF417& object, const kelvaro::ImageBuffer& pristine) {
  kelvaro::ReleaseImageBuffer(object.image);
  kelvaro::CopyImageBuffer(pristine, object.image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<kelvaro::fuzzing::FuzzPicture> input =
      kelvaro::fuzzing::PictureFromInput(data, size, kMaxSide);
  if (!input) return 0;
  const kelvaro::ImageBuffer picture = kelvaro::fuzzing::RasterOf(*input);
  kelvaro::PDF417 object;
  object.image = kelvaro::AddWhiteBorder(picture);
  kelvaro::ImageBuffer pristine{};
  kelvaro::CopyImageBuffer(object.image, pristine);
  const std::int32_t t0 = kelvaro::EstimateBrightness(object.image);
  const std::int32_t attempt = input->options % kelvaro::kRecognitionAttempts;
  const auto threshold = static_cast<std::uint8_t>(kelvaro::AttemptThreshold(t0, attempt));
  kelvaro::SetThreshold(object, threshold);
  kelvaro::RecognitionPassOneSided(object, kelvaro::kPassRowStep, kelvaro::kPassSampleLineCount);

  Restore(object, pristine);
  kelvaro::Binarize(object.image, object.grey, object.threshold, object.stop);
  kelvaro::CollectCandidates(object.Reader(), object.candidateTable, kelvaro::kPassRowStep);
  for (const kelvaro::SymbolRegion& region :
       kelvaro::FindSymbolRegions(object.candidateTable, object.image, kelvaro::kPassRowStep)) {
    Restore(object, pristine);
    kelvaro::RecognitionPassInRegion(object, region, kelvaro::kPassRowStep,
                                     kelvaro::kPassSampleLineCount);
  }
  kelvaro::ReleaseImageBuffer(pristine);
  return 0;
}
