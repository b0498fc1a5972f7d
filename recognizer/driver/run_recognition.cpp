// The recognition driver: framing, the grey plane and the twenty-attempt threshold schedule.
#include "recognizer/driver/run_recognition.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "decoder/decode_codewords.h"
#include "recognizer/driver/brightness.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/locate/grey_plane.h"
#include "recognizer/locate/pdf417.h"
#include "recognizer/locate/recognition_pass.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kThresholdStep = 10;
constexpr std::int32_t kLowestThreshold = 20;
constexpr std::int32_t kHighestThreshold = 235;
// Wider pictures would overflow the 32-bit stride of the framed raster.
constexpr std::int32_t kMaxPictureSide = std::numeric_limits<std::int32_t>::max() / 4;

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
  std::uint64_t brightestSum = 0;
  object->image = AddWhiteBorder(exported, brightestSum);
  // EstimateBrightness of the framed raster, from the sum taken while framing it.
  const std::int32_t t0 = MeanBrightness(brightestSum, object->image.width, object->image.height);
  // Every attempt thresholds the same grey values, so the framed raster is never overwritten
  // and needs no pristine copy.
  object->grey = MakeGreyPlane(object->image);

  std::array<char, kResultTextSize> resultText{};
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    platform.AppendProgressMark();
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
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

    platform.AppendResultLine(kResultLegend);
    platform.AppendResultLine(
        std::string_view(resultText.data(), ::strnlen(resultText.data(), resultText.size())));
    platform.ReceivePayload(DecodedContent());
    return kRecognized;
  }
  return kNotRecognized;
}

}  // namespace kelvaro
