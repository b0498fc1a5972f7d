// The recognition driver: framing, the pristine copy and the twenty-attempt threshold schedule.
#include "recognizer/driver/run_recognition.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "decoder/decode_codewords.h"
#include "recognizer/driver/brightness.h"
#include "recognizer/driver/extended_search.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/locate/pdf417.h"
#include "recognizer/locate/recognition_pass.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kThresholdStep = 10;
constexpr std::int32_t kLowestThreshold = 20;
constexpr std::int32_t kHighestThreshold = 235;
// Wider pictures would overflow the 32-bit stride of the framed raster.
constexpr std::int32_t kMaxPictureSide = std::numeric_limits<std::int32_t>::max() / 4;

// Releases the pristine copy on every way out of a run.
struct ReleaseOnExit {
  ImageBuffer& buffer;
  ~ReleaseOnExit() { ReleaseImageBuffer(buffer); }
};

// The legend, the decoded text and the payload of a successful run.
std::int32_t Recognized(RecognitionPlatform& platform, std::span<const char> resultText) {
  platform.AppendResultLine(kResultLegend);
  platform.AppendResultLine(
      std::string_view(resultText.data(), ::strnlen(resultText.data(), resultText.size())));
  platform.ReceivePayload(DecodedContent());
  return kRecognized;
}

}  // namespace

std::int32_t AttemptThreshold(std::int32_t t0, std::int32_t attempt) {
  const std::int32_t half = attempt / 2;
  std::int32_t t =
      attempt % 2 == 0 ? t0 + kThresholdStep * half : t0 - kThresholdStep * half - kThresholdStep;
  if (t < kLowestThreshold) t = kLowestThreshold;
  if (t > kHighestThreshold) t = kHighestThreshold;
  return t;
}

std::int32_t RunRecognition(RecognitionPlatform& platform) {
  auto object = std::make_unique<PDF417>();

  const PictureSize size = platform.QueryPictureSize();
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxPictureSide ||
      size.height > kMaxPictureSide) {
    return kPictureError;
  }
  const auto stride = static_cast<std::int32_t>(StrideForWidth(size.width));
  const std::int64_t rasterSize = static_cast<std::int64_t>(stride) * size.height;
  ImageBuffer exported{AllocatePixels(rasterSize), size.width, stride, size.height, 1};
  try {
    platform.FetchPictureRows(
        std::span<std::uint8_t>(exported.pixels, static_cast<std::size_t>(rasterSize)), stride);
  } catch (...) {
    ReleaseImageBuffer(exported);
    throw;
  }
  object->image = AddWhiteBorder(exported);

  ImageBuffer pristine{};
  ReleaseOnExit releasePristine{pristine};
  CopyImageBuffer(object->image, pristine);
  const std::int32_t t0 = EstimateBrightness(*object);

  std::array<char, kResultTextSize> resultText{};
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    platform.AppendProgressMark();
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
    if (attempt > 0) {
      ReleaseImageBuffer(object->image);
      CopyImageBuffer(pristine, object->image);
    }
    SetThreshold(*object, static_cast<std::uint8_t>(threshold));

    AttemptReport report{attempt, threshold, -1, 0};
    try {
      report.passStatus = RecognitionPass(*object, kPassRowStep, kPassSampleLineCount);
    } catch (...) {
      platform.ReportAttempt(report);
      continue;
    }
    if (report.passStatus != 0) {
      platform.ReportAttempt(report);
      continue;
    }
    report.decodeResult = DecodeCodewords(*object, resultText);
    platform.ReportAttempt(report);
    if (report.decodeResult < 0) continue;

    return Recognized(platform, resultText);
  }
  if (!platform.ExtendedSearchEnabled()) return kNotRecognized;

  object.reset();  // the search makes its own copies; the working raster is no longer needed
  ExtendedHooks hooks;
  hooks.decode = [&resultText](const PDF417& found) { return DecodeCodewords(found, resultText); };
  hooks.report = [&platform](const ExtendedAttemptReport& r) { platform.ReportExtendedAttempt(r); };
  hooks.progress = [&platform] { platform.AppendProgressMark(); };
  hooks.cancelled = [&platform] { return platform.RecognitionCancelled(); };
  try {
    if (!RunExtendedSearch(pristine, t0, hooks).recognized) return kNotRecognized;
  } catch (const std::bad_alloc&) {
    return kNotRecognized;  // the search's copies are optional; the twenty attempts have run
  }
  return Recognized(platform, resultText);
}

}  // namespace kelvaro
