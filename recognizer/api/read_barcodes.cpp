// The one entry of every caller into the reading of a picture: framed straight from the caller's
// view, then the threshold schedule, with the caller's options as its host.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "kelvaro/memory_budget.h"
#include "recognizer/api/symbol_result.h"
#include "recognizer/image/brightness.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/several_symbols.h"

namespace kelvaro {

namespace {

// None for a limit of zero or less, or one beyond the clock's range.
ReadStop::Clock::time_point DeadlineOf(const ReadOptions& options) {
  if (options.timeLimit <= std::chrono::milliseconds::zero()) return ReadStop::kNoDeadline;
  const ReadStop::Clock::time_point now = ReadStop::Clock::now();
  if (options.timeLimit >=
      std::chrono::duration_cast<std::chrono::milliseconds>(ReadStop::kNoDeadline - now)) {
    return ReadStop::kNoDeadline;
  }
  return now + options.timeLimit;
}

class OptionsHost final : public AttemptHost {
 public:
  explicit OptionsHost(const ReadOptions& options)
      : options_(options),
        stop_([&options] { return options.cancel && options.cancel(); }, options.cancelFlag,
              DeadlineOf(options)) {}
  bool CancelRequested() override { return stop_.Stopped(); }
  const ReadStop* Stop() override { return &stop_; }
  void ReportAttempt(const AttemptReport& report) override {
    if (options_.onAttempt) options_.onAttempt(report);
  }
  bool ExtendedSearchEnabled() override { return !options_.exact; }
  bool SeveralSymbolsWanted() override { return options_.maxSymbols > 1; }
  WorkPool* Pool() override { return withoutPool_ ? nullptr : options_.pool; }
  double SearchEffort() override { return options_.effort; }
  void ReportBudgetSpent(std::int32_t attempts) override {
    if (options_.onExtendedBudgetSpent) options_.onExtendedBudgetSpent(attempts);
  }
  void DropPool() { withoutPool_ = true; }
  void ReportExtendedAttempt(const ExtendedAttemptReport& r) override {
    if (!options_.onExtendedAttempt) return;
    options_.onExtendedAttempt(ExtendedAttempt{
        r.index, r.transform.turn, r.transform.mirrored, r.transform.scale, r.transform.rectified,
        r.threshold, r.binarizer, r.rowStep, r.sampleLineCount, PassCode(r.passStatus),
        r.decodeResult, r.transform.angle});
  }

 private:
  const ReadOptions& options_;
  ReadStop stop_;
  bool withoutPool_ = false;
};

ReadStatus StoppedStatus(StopReason reason) {
  return reason == StopReason::kTimedOut ? ReadStatus::kTimedOut : ReadStatus::kCancelled;
}

// Framed corners are bottom-up and shifted by the border. A symbol read as it lies has its ends
// ordered by height (a mirrored one may be read so, its rows put in order by their indicators).
// A copy turned a quarter, a half or three quarters was read upright: there end B of each side
// is on the symbol's first row, and the corners keep the symbol's own order.
std::array<Point, 4> PictureCorners(const std::array<RealPoint, 4>& framed,
                                    std::int32_t pictureHeight, bool symbolOrder) {
  const auto toPicture = [&](std::size_t index) {
    const RealPoint p = framed[index];
    return Point{static_cast<std::int32_t>(std::lround(p.x)) - kFrameBorder,
                 pictureHeight - 1 - (static_cast<std::int32_t>(std::lround(p.y)) - kFrameBorder)};
  };
  // framed: start side end A [0] and end B [1], stop side end B [2] and end A [3].
  const bool endBOnTop = symbolOrder || framed[1].y >= framed[0].y;
  if (endBOnTop) return {toPicture(1), toPicture(2), toPicture(3), toPicture(0)};
  return {toPicture(0), toPicture(3), toPicture(2), toPicture(1)};
}

// The copy's turn, clockwise as seen: its quarter turns and the tilt's whole degrees together,
// folded into 0..359 as the extended search's reports show them.
std::int32_t ClockwiseTurn(const RasterTransform& transform) {
  const double turn = std::fmod(std::fmod(transform.turn + transform.angle, 360.0) + 360.0, 360.0);
  return static_cast<std::int32_t>(std::lround(turn)) % 360;
}

// A schedule's read as the library hands it out.
ReadResult ResultOf(const ScheduleResult& read, std::int32_t pictureHeight,
                    const ReadOptions& options) {
  ReadResult result;
  FillContent(read.symbol, result);
  result.document = ReadDocument(result.payload, options.referenceDate);
  // The twenty attempts leave the transform as it is; a symbol of several read on a turned copy
  // keeps its copy's transform.
  const RasterTransform& transform = read.extendedAttempt.transform;
  result.corners =
      PictureCorners(read.corners, pictureHeight, transform.turn != 0 && !transform.mirrored);
  result.rows = read.rows;
  result.columns = read.columns;
  result.ecLevel = read.ecLevel;
  result.turn = ClockwiseTurn(transform);
  if (read.extended) {
    result.extendedAttempt = read.extendedAttempt.index;
  } else {
    result.attempt = read.attempt;
  }
  result.compact = read.compact;
  result.mirrored = read.mirrored;
  result.threshold = read.threshold;
  return result;
}

// A read's share of a budget, given back on every way out of it.
class BudgetShare {
 public:
  explicit BudgetShare(MemoryBudget* budget) : budget_(budget) {}
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() {
    if (held_ > 0) budget_->Release(held_);
  }
  bool TryTake(std::int64_t bytes) { return budget_->TryReserve(bytes) && (held_ = bytes, true); }
  bool Take(std::int64_t bytes, const std::function<bool()>& stop) {
    return budget_->Reserve(bytes, stop) && (held_ = bytes, true);
  }

 private:
  MemoryBudget* budget_;
  std::int64_t held_ = 0;
};

// The read once its memory is granted; a stop leaves it as ReadStopped.
std::vector<ReadResult> ReadWithin(const PictureView& picture, const ReadOptions& options,
                                   OptionsHost& host) {
  const ReadStop& stop = *host.Stop();
  ReadResult result;
  auto object = std::make_unique<PDF417>();
  std::uint64_t brightestSum = 0;
  object->image = FramePicture(picture, brightestSum, &stop);
  if (options.onPictureCopied) options.onPictureCopied();
  // Several symbols are looked for after the schedule, on the framed picture it left untouched.
  const bool several = options.maxSymbols > 1 && !options.exact;
  const std::int32_t t0 = MeanBrightness(brightestSum, object->image.width, object->image.height);
  const ScheduleResult read = RunAttemptSchedule(*object, t0, host);
  if (read.outcome == ScheduleOutcome::kCancelled || read.outcome == ScheduleOutcome::kTimedOut) {
    stop.Check();
  }
  std::vector<ReadResult> results;
  if (read.outcome == ScheduleOutcome::kRead)
    results.push_back(ResultOf(read, picture.height, options));
  if (!several) {
    if (results.empty()) return {result};
    return results;
  }
  object->grey = GreyPlane{};
  // The schedule's fit may span a sheet's neighbouring symbols: a region that reads its payload
  // at a place of its own, inside that fit, gives the symbol's outline instead.
  const SeveralSymbols every =
      ReadEverySymbol(object->image, t0, options.maxSymbols, read, host, stop);
  bool outlineTaken = false;
  for (const ScheduleResult& found : every.found) {
    if (read.outcome == ScheduleOutcome::kRead && Overlapping(read.corners, found.corners)) {
      if (SamePlace(read.corners, found.corners)) continue;
      if (!outlineTaken && found.symbol.payload == read.symbol.payload &&
          found.symbol.macro == read.symbol.macro) {
        results.front() = ResultOf(found, picture.height, options);
        outlineTaken = true;
        continue;
      }
    }
    results.push_back(ResultOf(found, picture.height, options));
  }
  stop.Check();
  if (results.empty()) {
    result.unreadRegions = every.unreadRegions;
    return {result};
  }
  SortInReadingOrder(results);
  if (results.size() > static_cast<std::size_t>(options.maxSymbols)) {
    results.resize(static_cast<std::size_t>(options.maxSymbols));
  }
  results.front().unreadRegions = every.unreadRegions;
  return results;
}

}  // namespace

std::vector<ReadResult> ReadBarcodes(const PictureView& picture, const ReadOptions& options) {
  ReadResult result;
  if (const std::string_view fault = PictureFault(picture); !fault.empty()) {
    result.status = ReadStatus::kPictureError;
    result.error = fault;
    return {result};
  }
  OptionsHost host(options);
  try {
    BudgetShare share(options.memoryBudget);
    if (options.memoryBudget != nullptr) {
      const std::size_t threads = options.pool != nullptr ? options.pool->ThreadCount() + 1 : 1;
      if (threads == 1 || !share.TryTake(ReadMemoryNeed(picture.width, picture.height, threads))) {
        const std::int64_t need = ReadMemoryNeed(picture.width, picture.height, 1);
        if (need > options.memoryBudget->Limit()) {
          result.status = ReadStatus::kTooLarge;
          return {result};
        }
        if (!share.Take(need, [&host] { return host.CancelRequested(); })) {
          host.Stop()->Check();
          result.status = ReadStatus::kCancelled;
          return {result};
        }
        host.DropPool();  // only a read on one thread fits
      }
    }
    return ReadWithin(picture, options, host);
  } catch (const ReadStopped& stopped) {
    result.status = StoppedStatus(stopped.reason);
    return {result};
  }
}

}  // namespace kelvaro
