// The threshold schedule: up to twenty passes over the framed raster's grey plane at thresholds
// around its brightness until one reads codewords that decode, then the extended routes.
#include "recognizer/search/attempt_schedule.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "decoder/decode_codewords.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/image/raster.h"
#include "recognizer/pass/caught_reason.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/search/extended_decode.h"
#include "recognizer/search/extended_search.h"
#include "recognizer/search/inverted_copy.h"
#include "recognizer/search/matrix_merge.h"
#include "recognizer/search/one_sided_attempts.h"
#include "recognizer/search/pattern_census.h"
#include "recognizer/search/region_readings.h"
#include "recognizer/search/search_budget.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kThresholdStep = 10;
// The regions read to find the largest symbol when one is asked for.
constexpr std::int32_t kRegionsForOne = 8;

void KeepDimensions(const PDF417& object, ScheduleResult& result) {
  result.rows = object.matrix.rowCount;
  result.columns = object.matrix.columnCount;
  result.ecLevel = object.matrix.ecLevel;
}

// The first extended step: the matrices that the twenty attempts read and could not decode,
// merged and decoded with erasures. Reported as extended attempt 0.
bool ReadMergedMatrices(std::span<const ReadMatrix> kept, AttemptHost& host,
                        ScheduleResult& result) {
  ExtendedAttemptReport report;
  report.binarizer = kMergedMatrices;
  report.threshold = kept.front().threshold;
  report.rowStep = kPassRowStep;
  report.sampleLineCount = kPassSampleLineCount;
  DecodedSymbol symbol;
  MergedMatrix used;
  report.decodeResult = DecodeMerged(kept, symbol, used);
  host.ReportExtendedAttempt(report);
  if (report.decodeResult < 0) return false;
  result.outcome = ScheduleOutcome::kRead;
  result.extended = true;
  result.extendedAttempt = report;
  result.threshold = kept[used.first].threshold;
  result.symbol = std::move(symbol);
  result.corners = OuterCorners(kept[used.first].edgePoints);
  result.rows = used.rows;
  result.columns = used.columns;
  result.ecLevel = used.ecLevel;
  result.mirrored = used.rowsReversed;
  return true;
}

// Asked for one symbol on a sheet of several whose candidates mix, every route may fail: then the
// largest symbol that a region of its own gives.
bool ReadLargestRegion(const RasterView& pristine, std::int32_t t0, AttemptHost& host,
                       const ReadStop& stop, ScheduleResult& result) {
  std::vector<ScheduleResult> found = ReadSymbolRegions(pristine, t0, kRegionsForOne, host, stop);
  if (found.empty()) return false;
  const auto largest = std::max_element(found.begin(), found.end(),
                                        [](const ScheduleResult& a, const ScheduleResult& b) {
                                          return a.rows * a.columns < b.rows * b.columns;
                                        });
  result = std::move(*largest);
  return true;
}

// The framed raster held aside while the routes work in the schedule's object (a second one
// costs a large zeroed block on a sideways read) on copies of their own, and given back on every
// way out with no copy or grey plane of theirs: owned again when the object owned it.
class FramedRestored {
 public:
  explicit FramedRestored(PDF417& object)
      : object_(object), framed_(object.image), owned_(object.image.Release()) {}
  FramedRestored(const FramedRestored&) = delete;
  FramedRestored& operator=(const FramedRestored&) = delete;
  ~FramedRestored() {
    object_.grey = GreyPlane{};
    if (owned_.empty()) {
      object_.image = framed_;
    } else {
      object_.image = std::move(owned_);
    }
  }
  const RasterView& Framed() const { return framed_; }

 private:
  PDF417& object_;
  RasterView framed_;
  Raster owned_;
};

void RunExtendedAttempts(PDF417& object, std::int32_t t0, AttemptHost& host, const ReadStop& stop,
                         std::span<const ReadMatrix> kept, bool allOutlined,
                         ScheduleResult& result) {
  const FramedRestored restored(object);
  const RasterView& pristine = restored.Framed();
  std::int32_t firstIndex = 0;
  if (!kept.empty()) {
    stop.Check();
    host.AppendProgressMark();
    if (ReadMergedMatrices(kept, host, result)) return;
    firstIndex = 1;
  }
  ExtendedHooks hooks;
  hooks.decode = [](const CodewordMatrix& found, ExtendedDecoded& into) {
    return DecodeExtended(found, into.symbol, into.dimensions);
  };
  std::int32_t reported = firstIndex;
  hooks.report = [&host, &reported, firstIndex](ExtendedAttemptReport r) {
    ++reported;
    r.index += firstIndex;
    host.ReportExtendedAttempt(r);
  };
  hooks.retry = RetryFromOneSide;
  hooks.progress = [&host] { host.AppendProgressMark(); };
  hooks.pool = host.Pool();
  hooks.twentyOutlined = allOutlined;
  hooks.stop = &stop;
  bool cancelled = false;
  ExtendedOutcome outcome;
  bool stacked = false;  // the search's probe saw stacked patterns and made attempts
  SearchBudget budget(0.0, 0);
  try {
    // Nothing that looks like a start or stop pattern in any direction: nothing to read.
    const PatternCensus& census = result.census.emplace(TakePatternCensus(pristine, t0, &stop));
    budget = SearchBudget(SearchPasses(census, host.SearchEffort()),
                          std::int64_t{pristine.width} * pristine.height);
    hooks.budget = &budget;
    hooks.cancelled = [&stop, &cancelled, &budget] {
      return (cancelled = stop.Stopped()) || budget.Exhausted();
    };
    outcome = RunExtendedSearch(pristine, t0, census, hooks, &object);
    stacked = reported > firstIndex;
    // A symbol without a stop side shows no stack of both patterns to the search's probe: read
    // from one side in each turn where the census chained a side (noise stacks patterns of both
    // kinds now and then, but chains none, and each of these attempts copies the whole picture).
    if (!outcome.recognized && !cancelled && !budget.Exhausted() && AnyStackedPattern(census)) {
      if (census.chained[0])
        outcome = RunOneSidedAttempts(pristine, t0, reported - firstIndex, hooks);
      for (std::size_t i = 1; i < kCensusTurns.size(); ++i) {
        if (outcome.recognized || cancelled || budget.Exhausted() || !census.chained[i]) continue;
        outcome = RunOneSidedAttempts(pristine, t0, reported - firstIndex, hooks, kCensusTurns[i]);
      }
    }
    // Light bars on dark: the same search on the picture's inverted copy.
    if (!outcome.recognized && !cancelled && AnyInvertedPattern(census)) {
      outcome = RunInvertedSearch(pristine, t0, reported - firstIndex, hooks);
    }
  } catch (const std::bad_alloc&) {
    return;  // the routes' copies are optional; the twenty attempts have run
  }
  if (!outcome.recognized) {
    if (cancelled) stop.Check();
    // A search whose budget is spent ends there, as not found.
    if (budget.Exhausted()) {
      host.ReportBudgetSpent(reported);
      return;
    }
    if (stacked && !host.SeveralSymbolsWanted()) {
      try {
        ReadLargestRegion(pristine, t0, host, stop, result);
      } catch (const std::bad_alloc&) {
      }
    }
    return;
  }
  result.outcome = ScheduleOutcome::kRead;
  result.extended = true;
  result.extendedAttempt = outcome.attempt;
  result.extendedAttempt.index += firstIndex;
  result.threshold = outcome.attempt.threshold;
  result.symbol = std::move(outcome.decoded.symbol);
  result.corners = OuterCorners(outcome.edgePoints);
  for (RealPoint& corner : result.corners) {
    corner =
        MapToSource(outcome.attempt.transform, outcome.sourceWidth, outcome.sourceHeight, corner);
  }
  result.rows = outcome.decoded.dimensions.rows;
  result.columns = outcome.decoded.dimensions.columns;
  result.ecLevel = outcome.decoded.dimensions.ecLevel;
  result.compact = outcome.compactForm;
  result.mirrored = outcome.attempt.transform.mirrored != outcome.decoded.dimensions.rowsReversed;
}

}  // namespace

std::array<RealPoint, 4> OuterCorners(const std::array<PixelPoint, 8>& edgePoints) {
  const auto corner = [&](std::size_t i) {
    return RealPoint{static_cast<double>(edgePoints[i].x), static_cast<double>(edgePoints[i].y)};
  };
  return {corner(2), corner(0), corner(5), corner(7)};
}

std::int32_t AttemptThreshold(std::int32_t t0, std::int32_t attempt) {
  const std::int32_t half = attempt / 2;
  std::int32_t t =
      attempt % 2 == 0 ? t0 + kThresholdStep * half : t0 - kThresholdStep * half - kThresholdStep;
  if (t < kLowestThreshold) t = kLowestThreshold;
  if (t > kHighestThreshold) t = kHighestThreshold;
  return t;
}

namespace {

// The object polls the schedule's stop while it runs, and no other afterwards.
struct StopInObject {
  PDF417& object;
  StopInObject(PDF417& o, const ReadStop& stop) : object(o) { object.stop = StopMeter(&stop); }
  StopInObject(const StopInObject&) = delete;
  StopInObject& operator=(const StopInObject&) = delete;
  ~StopInObject() { object.stop = StopMeter(nullptr); }
};

ScheduleResult RunAttempts(PDF417& object, std::int32_t t0, AttemptHost& host,
                           const ReadStop& stop) {
  const StopInObject polled(object, stop);
  object.grey = MakeGreyPlane(object.image);

  ScheduleResult result;
  std::vector<ReadMatrix> kept;  // read but not decoded, for the merge
  bool allOutlined = true;       // every attempt located the symbol's outline
  for (std::int32_t attempt = 0; attempt < kRecognitionAttempts; ++attempt) {
    stop.Check();
    host.AppendProgressMark();
    const std::int32_t threshold = AttemptThreshold(t0, attempt);
    SetThreshold(object, static_cast<std::uint8_t>(threshold));

    AttemptReport report{attempt, threshold, PassCode(PassStatus::kThrew), 0};
    PassStatus status = PassStatus::kThrew;
    try {
      status = RecognitionPass(object, kPassRowStep, kPassSampleLineCount);
    } catch (const ReadStopped&) {
      throw;
    } catch (...) {
      allOutlined = false;
      host.ReportPassThrew(report, CaughtReason());
      host.ReportAttempt(report);
      continue;
    }
    report.passStatus = PassCode(status);
    allOutlined = allOutlined && SidesFitted(status);
    if (status != PassStatus::kRead) {
      host.ReportAttempt(report);
      continue;
    }
    DecodedSymbol symbol;
    report.decodeResult = DecodeCodewords(object.matrix, symbol);
    host.ReportAttempt(report);
    if (report.decodeResult < 0) {
      kept.push_back(KeepMatrix(object.matrix, object.outline.edgePoints, threshold));
      continue;
    }

    result.outcome = ScheduleOutcome::kRead;
    result.attempt = attempt;
    result.threshold = threshold;
    result.symbol = std::move(symbol);
    result.corners = OuterCorners(object.outline.edgePoints);
    KeepDimensions(object, result);
    return result;
  }
  if (!host.ExtendedSearchEnabled()) return result;
  object.grey = GreyPlane{};  // the routes make their own copies of the untouched raster
  RunExtendedAttempts(object, t0, host, stop, kept, allOutlined, result);
  return result;
}

}  // namespace

ScheduleOutcome StoppedOutcome(StopReason reason) {
  return reason == StopReason::kTimedOut ? ScheduleOutcome::kTimedOut : ScheduleOutcome::kCancelled;
}

ScheduleResult RunAttemptSchedule(PDF417& object, std::int32_t t0, AttemptHost& host) {
  std::optional<ReadStop> asked;
  const ReadStop* stop = host.Stop();
  if (stop == nullptr) stop = &asked.emplace([&host] { return host.CancelRequested(); }, nullptr);
  try {
    return RunAttempts(object, t0, host, *stop);
  } catch (const ReadStopped& stopped) {
    // Whatever the stopped pass had read is dropped with it.
    object.grey = GreyPlane{};
    ScheduleResult result;
    result.outcome = StoppedOutcome(stopped.reason);
    return result;
  }
}

}  // namespace kelvaro
