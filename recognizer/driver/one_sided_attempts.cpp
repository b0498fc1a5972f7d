// One-sided readings for the extended search: the retry of a failed pass on its own raster, and
// the attempts at the schedule's thresholds.
#include "recognizer/driver/one_sided_attempts.h"

#include <memory>
#include <utility>

#include "recognizer/driver/attempt_schedule.h"
#include "recognizer/driver/raster_transform.h"
#include "recognizer/locate/binarize.h"
#include "recognizer/locate/one_sided_pass.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/read/row_indicator_vote.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kFewPatterns = 2;
constexpr std::int32_t kNoSideFitted = 4;
constexpr std::int32_t kImplausibleLevel = 11;
constexpr std::int32_t kFineRowStep = 3;

}  // namespace

std::int32_t RetryFromOneSide(PDF417& object, std::int32_t status, std::int32_t rowStep,
                              std::int32_t sampleLineCount) {
  if (status == kImplausibleLevel) {
    if (object.rowCount < 1 || object.rowCount > kMatrixRows || object.columnCount < 1 ||
        object.columnCount > kMaxDataColumns) {
      return status;
    }
    const RowIndicatorVote vote =
        VoteRowIndicators(object.cells, object.rowCount, object.columnCount);
    if (vote.status != kIndicatorsPlaced) return status;
    object.ecLevel = vote.ecLevel;
    return 0;
  }
  if (status < kFewPatterns || status > kNoSideFitted) return status;
  // The one-sided reading may close the last column with a drawn bar; a failure gives back the
  // raster that a finer row step would reuse.
  ImageBuffer saved{};
  ReleaseOnExit release{saved};
  CopyImageBuffer(object.image, saved);
  std::int32_t oneSided = -1;
  try {
    oneSided = ReadOneSided(object, rowStep, sampleLineCount);
  } catch (...) {
    oneSided = -1;
  }
  if (oneSided == 0) return 0;
  // The saved raster itself goes back: no second copy.
  ReleaseImageBuffer(object.image);
  std::swap(object.image, saved);
  return status;
}

namespace {

// The attempts on `raster`, the copy `transform` made, which their reports name.
ExtendedOutcome RunOneSidedOn(const ImageBuffer& raster, std::int32_t t0, std::int32_t firstIndex,
                              ExtendedHooks& hooks, const RasterTransform& transform) {
  ExtendedOutcome outcome;
  if (raster.pixels == nullptr) return outcome;
  auto object = std::make_unique<PDF417>();
  // Only a picture that shows patterns of one kind at the starting threshold is tried, at the
  // schedule's row step or, for a symbol of few rows, a fine one.
  std::int32_t rowStep = 0;
  for (std::int32_t step : {kPassRowStep, kFineRowStep}) {
    ReleaseImageBuffer(object->image);
    CopyImageBuffer(raster, object->image);
    SetThreshold(*object, static_cast<std::uint8_t>(AttemptThreshold(t0, 0)));
    Binarize(*object);
    const CandidateCounts counts = CollectCandidates(*object, step);
    if (counts.nStart >= kFewPatterns || counts.nStop >= kFewPatterns) {
      rowStep = step;
      break;
    }
  }
  if (rowStep == 0) return outcome;
  std::int32_t index = firstIndex;
  const auto attemptAt = [&](std::int32_t threshold, std::int32_t step) {
    if (hooks.progress) hooks.progress();
    ExtendedAttemptReport report;
    report.index = index++;
    report.transform = transform;
    report.threshold = threshold;
    report.rowStep = step;
    report.sampleLineCount = kPassSampleLineCount;
    report.passStatus = -1;
    ReleaseImageBuffer(object->image);
    CopyImageBuffer(raster, object->image);
    SetThreshold(*object, static_cast<std::uint8_t>(threshold));
    try {
      report.passStatus = RecognitionPassOneSided(*object, step, kPassSampleLineCount);
    } catch (...) {
      report.passStatus = -1;
    }
    if (report.passStatus == 0 && hooks.decode) report.decodeResult = hooks.decode(*object);
    if (hooks.report) hooks.report(report);
    if (report.passStatus == 0 && report.decodeResult >= 0) {
      outcome.recognized = true;
      outcome.attempt = report;
      outcome.edgePoints = object->edgePoints;
      outcome.sourceWidth = raster.width;
      outcome.sourceHeight = raster.height;
    }
    return report.passStatus;
  };
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts && !outcome.recognized; ++attempt) {
    if (hooks.cancelled && hooks.cancelled()) return outcome;
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
    const std::int32_t status = attemptAt(threshold, rowStep);
    // A side was fitted but its reading failed: a low symbol wants more scan rows.
    if (!outcome.recognized && status > kNoSideFitted && rowStep != kFineRowStep) {
      if (hooks.cancelled && hooks.cancelled()) return outcome;
      attemptAt(threshold, kFineRowStep);
    }
  }
  ReleaseImageBuffer(object->image);
  return outcome;
}

}  // namespace

ExtendedOutcome RunOneSidedAttempts(const ImageBuffer& pristine, std::int32_t t0,
                                    std::int32_t firstIndex, ExtendedHooks& hooks,
                                    std::int32_t turn) {
  if (pristine.pixels == nullptr) return {};
  if (turn == 0) return RunOneSidedOn(pristine, t0, firstIndex, hooks, RasterTransform{});
  const RasterTransform transform{turn};
  ImageBuffer turned = TransformedCopy(pristine, transform);
  const ReleaseOnExit release{turned};
  ExtendedOutcome outcome = RunOneSidedOn(turned, t0, firstIndex, hooks, transform);
  if (outcome.recognized) {
    outcome.sourceWidth = pristine.width;
    outcome.sourceHeight = pristine.height;
  }
  return outcome;
}

}  // namespace kelvaro
