// Arbitrary rasters straight into the recognition pass at a threshold of the schedule.
// Input: pixel bytes and the trailer of fuzz_raster.h; the option byte picks the attempt whose
// threshold is used, so that a run goes through them all at the price of one pass an input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "fuzz/fuzz_raster.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/attempt_schedule.h"

namespace {

// Wide enough for three symbols side by side at two pixels a module.
constexpr std::int32_t kMaxSide = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<kelvaro::fuzzing::FuzzPicture> input =
      kelvaro::fuzzing::PictureFromInput(data, size, kMaxSide);
  if (!input) return 0;
  const kelvaro::ImageBuffer picture = kelvaro::fuzzing::RasterOf(*input);
  // The driver reads a grey plane of the framed raster; the in-place binarization of a restored
  // copy that it stands in for must end every pass the same way.
  kelvaro::PDF417 object;
  std::uint64_t brightestSum = 0;
  object.image = kelvaro::AddWhiteBorder(picture, brightestSum);
  object.grey = kelvaro::MakeGreyPlane(object.image);
  const std::int32_t t0 =
      kelvaro::MeanBrightness(brightestSum, object.image.width, object.image.height);
  if (t0 != kelvaro::EstimateBrightness(object.image)) __builtin_trap();
  const std::int32_t attempt = input->options % kelvaro::kRecognitionAttempts;
  const auto threshold = static_cast<std::uint8_t>(kelvaro::AttemptThreshold(t0, attempt));
  kelvaro::PDF417 inPlace;
  kelvaro::CopyImageBuffer(object.image, inPlace.image);
  kelvaro::SetThreshold(object, threshold);
  kelvaro::SetThreshold(inPlace, threshold);
  const kelvaro::PassStatus status =
      kelvaro::RecognitionPass(object, kelvaro::kPassRowStep, kelvaro::kPassSampleLineCount);
  if (status !=
          kelvaro::RecognitionPass(inPlace, kelvaro::kPassRowStep, kelvaro::kPassSampleLineCount) ||
      (status == kelvaro::PassStatus::kRead && object.matrix.cells != inPlace.matrix.cells)) {
    __builtin_trap();
  }
  return 0;
}
