// One extended attempt and the attempts of one group: the pass, the grouped pass for a busy
// background, the one-sided retry, the decoding and the trust put in its correction.
#include "recognizer/search/extended_attempt.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "recognizer/image/binarize.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/pass/caught_reason.h"
#include "recognizer/pass/grouped_pass.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/correction_trust.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kSampleLineCount = 30;
// About this many scan rows over the raster: fine enough for a symbol a tenth of the picture
// high, coarse enough that a tall symbol does not fill the candidate table before its end.
constexpr std::int32_t kScanRows = 90;
constexpr std::int32_t kCoarsestRowStep = 20;
// The splitting threshold gets attempts of its own at scale 1 when this far from t0.
constexpr std::int32_t kSplitDistance = 10;

std::int32_t RowStepFor(const ImageBuffer& raster) {
  return std::clamp(raster.height / kScanRows, kFineRowStep, kCoarsestRowStep);
}

// One pass with its grouped pass, retry and decoding, on any thread: the search's own records
// are kept by whoever takes the record up.
AttemptRecord RunAttempt(PDF417& object, const ImageBuffer& view, const RasterTransform& transform,
                         std::int32_t threshold, std::string_view binarizer, std::int32_t rowStep,
                         bool freshCopy, std::int32_t sampleLines, const ExtendedHooks& hooks) {
  const bool onGreyPlane = object.grey.values != nullptr;
  const bool local = binarizer == kLocalBinarizer;
  AttemptRecord record = NewRecord(transform, threshold, binarizer, rowStep, sampleLines);
  ExtendedAttemptReport& report = record.report;

  // A binarized raster binarizes to itself at the same threshold: the finer step reuses it.
  if (!onGreyPlane && (freshCopy || object.image.pixels == nullptr)) {
    RefreshCopy(view, object.image, object.stop.Stop());
  }
  // The local threshold has already made the copy black and white.
  SetThreshold(object, static_cast<std::uint8_t>(local ? 128 : threshold));
  try {
    report.passStatus = RecognitionPass(object, report.rowStep, report.sampleLineCount);
  } catch (const ReadStopped&) {
    throw;
  } catch (...) {
    report.passStatus = PassStatus::kThrew;
    report.thrown = CaughtReason();
  }
  // A busy background: the symbol's patterns found but outnumbered by the texture's. Its
  // one-sided readings draw on the raster, which a grey plane would not show.
  if (SidesMissing(report.passStatus) && !onGreyPlane) {
    try {
      if (GroupedCandidatesPass(object, rowStep, kSampleLineCount) == PassStatus::kRead) {
        report.passStatus = PassStatus::kRead;
      }
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      report.thrown = CaughtReason();
    }
  }
  record.passStatus = report.passStatus;
  if (Outlines(record)) record.outline = object.outline.edgePoints;
  if (StageRefused(record.passStatus) && hooks.retry && !onGreyPlane) {
    report.passStatus = hooks.retry(object, record.passStatus, report.rowStep,
                                    report.sampleLineCount, report.thrown);
  }
  if (report.passStatus == PassStatus::kRead && hooks.decode) {
    report.decodeResult = hooks.decode(object.matrix, record.decoded);
    if (!ExtendedCorrectionTrusted(object.matrix.rowCount * object.matrix.columnCount,
                                   object.matrix.ecLevel, report.decodeResult)) {
      report.decodeResult = kBeyondMargin;
    }
  }
  record.edges = object.outline.edgePoints;
  record.compactForm = object.outline.compactForm;
  record.work = std::int64_t{view.width} * view.height;
  return record;
}

// The design's pass alone at t0 with its row step and sample lines, on a grey plane of `view`
// that leaves the copy as it is for the attempts after: no grouped pass or one-sided retry,
// whose readings draw on the raster.
AttemptRecord QuickAttempt(PDF417& object, const ImageBuffer& view,
                           const RasterTransform& transform, const AttemptContext& context) {
  ReleaseImageBuffer(object.image);
  object.image = view;
  object.image.owned = 0;
  object.grey = MakeGreyPlane(view);
  const std::int32_t coarse = std::min(kCoarsestRowStep, view.height / 2);
  AttemptRecord record =
      RunAttempt(object, view, transform, ClampThreshold(context.t0), kGlobalBinarizer, coarse,
                 false, kPassSampleLineCount, *context.hooks);
  object.grey = GreyPlane{};
  object.image = ImageBuffer{};
  return record;
}

}  // namespace

AttemptRecord NewRecord(const RasterTransform& transform, std::int32_t threshold,
                        std::string_view binarizer, std::int32_t rowStep,
                        std::int32_t sampleLineCount) {
  AttemptRecord record;
  ExtendedAttemptReport& report = record.report;
  report.transform = transform;
  report.threshold = threshold;
  report.binarizer = binarizer;
  report.rowStep = rowStep;
  report.sampleLineCount = sampleLineCount;
  report.passStatus = PassStatus::kThrew;
  return record;
}

bool Reads(const AttemptRecord& record) {
  return record.report.passStatus == PassStatus::kRead && record.report.decodeResult >= 0;
}

ExtendedOutcome ReadOutcome(AttemptRecord& record, const ImageBuffer& copy) {
  ExtendedOutcome outcome;
  outcome.recognized = true;
  outcome.attempt = record.report;
  outcome.edgePoints = record.edges;
  outcome.compactForm = record.compactForm;
  outcome.sourceWidth = copy.width;
  outcome.sourceHeight = copy.height;
  outcome.decoded = std::move(record.decoded);
  return outcome;
}

void RunGroup(const Group& group, PDF417& object, const AttemptContext& context,
              const std::function<bool()>& admit,
              const std::function<bool(AttemptRecord&&)>& keep) {
  std::int32_t threshold = group.threshold;
  if (group.kind == GroupKind::kSplitApart) {
    const std::int32_t split = context.split->Get(context.stop);
    if (std::abs(split - context.t0) <= kSplitDistance) return;
    threshold = split;
  } else if (group.kind == GroupKind::kAroundSplit) {
    threshold = ClampThreshold(context.split->Get(context.stop) + group.threshold);
  }
  const ImageBuffer& view = group.copy->Get();
  const RasterTransform& transform = group.transform;
  std::int64_t copyWork = group.copyWork;
  const auto charged = [&copyWork](AttemptRecord&& record) {
    record.work += std::exchange(copyWork, 0);
    return std::move(record);
  };
  if (group.kind == GroupKind::kQuick) {
    if (admit()) keep(charged(QuickAttempt(object, view, transform, context)));
    return;
  }
  const std::int32_t coarse = std::min(kCoarsestRowStep * transform.scale, view.height / 2);
  const std::int32_t fine = RowStepFor(view);
  PassStatus status = PassStatus::kRead;
  // True when the group ends here: not admitted, or read.
  const auto attempt = [&](std::int32_t rowStep, bool freshCopy) {
    if (!admit()) return true;
    AttemptRecord record = RunAttempt(object, view, transform, threshold, group.binarizer, rowStep,
                                      freshCopy, kSampleLineCount, *context.hooks);
    status = record.passStatus;
    return keep(charged(std::move(record)));
  };
  if (transform.mirrored) {
    const auto& outlined = (*context.outlined)[group.orientation];
    const bool tryCoarse = outlined.count(KeyOf(transform, group.binarizer, threshold, coarse)) > 0;
    if (tryCoarse && attempt(coarse, true)) return;
    if ((tryCoarse && status != PassStatus::kNoCandidates) || fine >= coarse ||
        outlined.count(KeyOf(transform, group.binarizer, threshold, fine)) == 0) {
      return;
    }
    attempt(fine, !tryCoarse);
    return;
  }
  if (attempt(coarse, true) || status != PassStatus::kNoCandidates || fine >= coarse) return;
  attempt(fine, false);
}

}  // namespace kelvaro
