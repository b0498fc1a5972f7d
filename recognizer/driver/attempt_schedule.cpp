// The threshold schedule: the pristine copy, the starting threshold and up to twenty passes, each
// on a fresh copy of the framed raster, until one reads codewords that decode.
#include "recognizer/driver/attempt_schedule.h"

#include <cstring>

#include "recognizer/driver/brightness.h"
#include "recognizer/driver/decode_adapter.h"
#include "recognizer/driver/image_buffer.h"
#include "recognizer/locate/recognition_pass.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kThresholdStep = 10;
constexpr std::int32_t kLowestThreshold = 20;
constexpr std::int32_t kHighestThreshold = 235;

// Releases the pristine copy on every way out of a schedule.
struct ReleaseOnExit {
  ImageBuffer& buffer;
  ~ReleaseOnExit() { ReleaseImageBuffer(buffer); }
};

// The pass binarized the working raster in place; it gets the pristine pixels back. Reusing its
// block when it still has the pristine's shape gives the same pixels as releasing it and copying
// afresh, without the allocation and the page faults of a new block at every attempt.
void RestoreImage(const ImageBuffer& pristine, ImageBuffer& image) {
  if (image.owned == 1 && image.pixels != nullptr && pristine.pixels != nullptr &&
      image.stride == pristine.stride && image.height == pristine.height &&
      image.width == pristine.width) {
    std::memcpy(
        image.pixels, pristine.pixels,
        static_cast<std::size_t>(pristine.stride) * static_cast<std::size_t>(pristine.height));
    return;
  }
  ReleaseImageBuffer(image);
  CopyImageBuffer(pristine, image);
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

ScheduleResult RunAttemptSchedule(PDF417& object, AttemptHost& host) {
  ImageBuffer pristine{};
  ReleaseOnExit releasePristine{pristine};
  CopyImageBuffer(object.image, pristine);
  const std::int32_t t0 = EstimateBrightness(object);

  ScheduleResult result;
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    if (host.CancelRequested()) {
      result.outcome = ScheduleOutcome::kCancelled;
      return result;
    }
    host.AppendProgressMark();
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
    if (attempt > 0) RestoreImage(pristine, object.image);
    SetThreshold(object, static_cast<std::uint8_t>(threshold));

    AttemptReport report{attempt, threshold, -1, 0};
    try {
      report.passStatus = RecognitionPass(object, kPassRowStep, kPassSampleLineCount);
    } catch (...) {
      host.ReportAttempt(report);
      continue;
    }
    if (report.passStatus != 0) {
      host.ReportAttempt(report);
      continue;
    }
    DecodedSymbol symbol;
    report.decodeResult = DecodeIntoSymbol(object, symbol);
    host.ReportAttempt(report);
    if (report.decodeResult < 0) continue;

    result.outcome = ScheduleOutcome::kRead;
    result.attempt = attempt;
    result.threshold = threshold;
    result.symbol = std::move(symbol);
    return result;
  }
  return result;
}

}  // namespace kelvaro
