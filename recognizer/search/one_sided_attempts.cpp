// One-sided readings for the extended search: the retry of a failed pass on its own raster, and
// the attempts at the schedule's thresholds.
#include "recognizer/search/one_sided_attempts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/caught_reason.h"
#include "recognizer/pass/one_sided_pass.h"
#include "recognizer/read/row_indicator_vote.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/extended_attempt.h"
#include "recognizer/search/look_ahead.h"
#include "recognizer/search/raster_backup.h"
#include "recognizer/threads/task_set.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kFewPatterns = 2;  // candidates of a kind a side is fitted from

}  // namespace

PassStatus RetryFromOneSide(PDF417& object, PassStatus status, std::int32_t rowStep,
                            std::int32_t sampleLineCount, std::string& thrown) {
  if (status == PassStatus::kBadEcLevel) {
    if (object.matrix.rowCount < 1 || object.matrix.rowCount > kMatrixRows ||
        object.matrix.columnCount < 1 || object.matrix.columnCount > kMaxDataColumns) {
      return status;
    }
    const RowIndicatorVote vote =
        VoteRowIndicators(object.matrix.cells, object.matrix.rowCount, object.matrix.columnCount);
    if (vote.status != kIndicatorsPlaced) return status;
    object.matrix.ecLevel = vote.ecLevel;
    return PassStatus::kRead;
  }
  if (!SidesMissing(status)) return status;
  // The one-sided reading may close the last column with a drawn bar; a failure gives back the
  // raster that a finer row step would reuse.
  RasterBackup saved;
  saved.Save(object.image, object.stop.Stop());
  PassStatus oneSided = PassStatus::kThrew;
  try {
    oneSided = ReadOneSided(object, rowStep, sampleLineCount);
  } catch (const ReadStopped&) {
    throw;
  } catch (...) {
    oneSided = PassStatus::kThrew;
    thrown = CaughtReason();
  }
  if (oneSided == PassStatus::kRead) return PassStatus::kRead;
  saved.Restore(object.image);
  return status;
}

namespace {

// The one-sided pass on a copy of `raster` at `threshold`, at `rowStep`.
AttemptRecord OneSidedAttempt(PDF417& object, const ImageBuffer& raster, const ExtendedHooks& hooks,
                              const RasterTransform& transform, std::int32_t threshold,
                              std::int32_t rowStep) {
  AttemptRecord record =
      NewRecord(transform, threshold, kGlobalBinarizer, rowStep, kPassSampleLineCount);
  ExtendedAttemptReport& report = record.report;
  RefreshCopy(raster, object.image, object.stop.Stop());
  SetThreshold(object, static_cast<std::uint8_t>(threshold));
  try {
    report.passStatus = RecognitionPassOneSided(object, rowStep, kPassSampleLineCount);
  } catch (const ReadStopped&) {
    throw;
  } catch (...) {
    report.passStatus = PassStatus::kThrew;
    report.thrown = CaughtReason();
  }
  if (report.passStatus == PassStatus::kRead && hooks.decode) {
    report.decodeResult = hooks.decode(object.matrix, record.decoded);
  }
  record.edges = object.outline.edgePoints;
  record.compactForm = object.outline.compactForm;
  record.work = std::int64_t{raster.width} * raster.height;
  return record;
}

// One threshold's attempts: `admit` before each (false ends them), `keep` after each (true: it
// read). A side fitted but not read: a low symbol wants more scan rows, the same threshold again
// at the fine step.
template <typename Admit, typename Keep>
void RunUnit(PDF417& object, const ImageBuffer& raster, const ExtendedHooks& hooks,
             const RasterTransform& transform, std::int32_t threshold, std::int32_t rowStep,
             Admit&& admit, Keep&& keep) {
  if (!admit()) return;
  AttemptRecord record = OneSidedAttempt(object, raster, hooks, transform, threshold, rowStep);
  const PassStatus status = record.report.passStatus;
  if (keep(record)) return;
  if (ReadingFailed(status) && rowStep != kFineRowStep && admit()) {
    AttemptRecord fine = OneSidedAttempt(object, raster, hooks, transform, threshold, kFineRowStep);
    keep(fine);
  }
}

// The attempts on `raster`, the copy `transform` made, which their reports name.
ExtendedOutcome RunOneSidedOn(const ImageBuffer& raster, std::int32_t t0, std::int32_t firstIndex,
                              ExtendedHooks& hooks, const RasterTransform& transform) {
  ExtendedOutcome outcome;
  if (raster.pixels == nullptr || (hooks.cancelled && hooks.cancelled())) return outcome;
  const std::int64_t pixels = std::int64_t{raster.width} * raster.height;
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(hooks.stop);
  const ReleaseOnExit releaseObject{object->image};
  // Only a picture that shows patterns of one kind at the starting threshold is tried, at the
  // schedule's row step or, for a symbol of few rows, a fine one.
  std::int32_t rowStep = 0;
  for (std::int32_t step : {kPassRowStep, kFineRowStep}) {
    if (hooks.budget != nullptr) hooks.budget->Spend(pixels);
    RefreshCopy(raster, object->image, hooks.stop);
    SetThreshold(*object, static_cast<std::uint8_t>(AttemptThreshold(t0, 0)));
    Binarize(object->image, object->grey, object->threshold, object->stop);
    const CandidateCounts counts =
        CollectCandidates(object->Reader(), object->candidateTable, step);
    if (counts.nStart >= kFewPatterns || counts.nStop >= kFewPatterns) {
      rowStep = step;
      break;
    }
  }
  if (rowStep == 0) return outcome;
  // One threshold is a unit: run here in order, or begun ahead on the pool, each in an object of
  // its own, and taken up in order.
  struct Unit {
    std::int32_t threshold = 0;
    bool launched = false;  // begun on the pool, else run here when its turn comes
    std::size_t task = 0;
    std::vector<AttemptRecord> attempts;
    std::exception_ptr error;
  };
  std::vector<Unit> units(static_cast<std::size_t>(kRecognitionAttempts));
  std::atomic<bool> abandoned{false};
  for (std::size_t u = 0; u < units.size(); ++u) {
    units[u].threshold = AttemptThreshold(t0, static_cast<std::int32_t>(u));
  }
  // Each unit begun ahead holds a working copy of the raster: as many as the window holds.
  AheadWindow window(std::int64_t{raster.stride} * raster.height);
  const std::int64_t unitBytes = std::int64_t{raster.stride} * raster.height + kObjectBytes;
  std::optional<TaskSet> tasks;
  if (hooks.pool != nullptr) tasks.emplace(hooks.pool);
  std::size_t nextUnit = 0;
  const auto launch = [&] {
    for (; tasks && nextUnit < units.size() && window.TryHold(unitBytes); ++nextUnit) {
      Unit& unit = units[nextUnit];
      unit.launched = true;
      unit.task =
          tasks->Add([&raster, &hooks, &unit, &abandoned, &window, unitBytes, transform, rowStep] {
            try {
              const auto own = std::make_unique<PDF417>();
              own->stop = StopMeter(hooks.stop);
              const ReleaseOnExit release{own->image};
              RunUnit(
                  *own, raster, hooks, transform, unit.threshold, rowStep,
                  [&abandoned] { return !abandoned; },
                  [&unit](AttemptRecord& record) {
                    const bool read = Reads(record);
                    unit.attempts.push_back(std::move(record));
                    return read;
                  });
            } catch (...) {
              unit.error = std::current_exception();
            }
            window.Free(unitBytes);
          });
    }
  };
  std::int32_t index = firstIndex;
  const auto admit = [&hooks] {
    if (hooks.cancelled && hooks.cancelled()) return false;
    if (hooks.progress) hooks.progress();
    return true;
  };
  const auto account = [&](AttemptRecord& record) {
    ExtendedAttemptReport& report = record.report;
    report.index = index++;
    if (hooks.budget != nullptr) hooks.budget->Spend(record.work);
    if (hooks.report) hooks.report(report);
    if (!Reads(record)) return false;
    outcome = ReadOutcome(record, raster);
    return true;
  };
  bool stopped = false;
  for (std::size_t u = 0; u < units.size(); ++u) {
    Unit& unit = units[u];
    launch();
    if (!unit.launched) {
      nextUnit = u + 1;  // run here, never begun on the pool as well
      // No reading may depend on the thresholds before: each starts on cleared samples, as in
      // an object of its own on the pool.
      object->samples.ClearSamples();
      RunUnit(
          *object, raster, hooks, transform, unit.threshold, rowStep,
          [&] { return !(stopped = !admit()); }, account);
    } else {
      tasks->Wait(unit.task, true, hooks.stop);
      if (unit.error) std::rethrow_exception(unit.error);
      for (AttemptRecord& record : unit.attempts) {
        stopped = !admit();
        if (stopped || account(record)) break;
      }
    }
    if (outcome.recognized || stopped) break;
  }
  abandoned = true;
  ReleaseImageBuffer(object->image);
  return outcome;
}

}  // namespace

ExtendedOutcome RunOneSidedAttempts(const ImageBuffer& pristine, std::int32_t t0,
                                    std::int32_t firstIndex, ExtendedHooks& hooks,
                                    std::int32_t turn) {
  if (pristine.pixels == nullptr) return {};
  if (turn == 0) return RunOneSidedOn(pristine, t0, firstIndex, hooks, RasterTransform{});
  if (hooks.cancelled && hooks.cancelled()) return {};
  const RasterTransform transform{turn};
  if (hooks.budget != nullptr) {
    hooks.budget->Spend(std::int64_t{pristine.width} * pristine.height);
  }
  ImageBuffer turned = TransformedCopy(pristine, transform, nullptr, hooks.stop);
  const ReleaseOnExit release{turned};
  ExtendedOutcome outcome = RunOneSidedOn(turned, t0, firstIndex, hooks, transform);
  if (outcome.recognized) {
    outcome.sourceWidth = pristine.width;
    outcome.sourceHeight = pristine.height;
  }
  return outcome;
}

}  // namespace kelvaro
