// The extended attempts in order: a probe ranks the turns by stacked start and stop patterns, then
// per turn the plan's groups on the plain, locally thresholded, resampled-upright and enlarged
// copies, taken up through the runner.
#include "recognizer/search/extended_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "recognizer/search/angle_search.h"
#include "recognizer/search/extended_attempt.h"
#include "recognizer/search/extended_plan.h"
#include "recognizer/search/extended_runner.h"
#include "recognizer/search/splitting_threshold.h"
#include "recognizer/search/turn_probe.h"

namespace kelvaro {

namespace {

// The probe's lines of all four turns, split three ways, cost about one pass over the picture.
constexpr std::int64_t kProbePasses = 1;

// The search on one raster: its turns, and what their attempts have found so far.
struct CopiesSearch {
  // `work`: an object to work in, kept by the caller; else the search makes its own.
  CopiesSearch(const ImageBuffer& raster, std::int32_t startThreshold, PDF417* work)
      : pristine(raster), t0(startThreshold), split(raster) {
    if (work == nullptr) {
      owned = std::make_unique<PDF417>();
      work = owned.get();
    }
    object = work;
  }

  const ImageBuffer& pristine;
  std::int32_t t0;
  std::unique_ptr<PDF417> owned;
  PDF417* object = nullptr;
  LazySplit split;
  SearchBooks books;
  // The twenty attempts all outlined the picture's upright symbol and read none.
  bool fineFirst = false;
};

// Each run numbers its attempts from 0; the caller places them after those before.
// The copy an earlier run left in the object goes first: the probe puts its lines there.
void Begin(CopiesSearch& search, const ExtendedHooks& hooks) {
  search.object->stop = StopMeter(hooks.stop);
  search.books.index = 0;
  search.books.outcome = ExtendedOutcome{};
  ReleaseImageBuffer(search.object->image);
}

// With a pool, the groups are begun ahead and taken up in order: the plain copy's at once, the
// enlarged copies' when the pool has nothing better to do, the outline's upright resampling once
// the plain copy's groups have given the outline.
bool RunOrientation(CopiesSearch& search, ExtendedHooks& hooks, const RasterTransform& turn,
                    std::size_t orientation, bool quick = false) {
  SearchBooks& books = search.books;
  books.outlineFound = false;
  const PlanSource source{&search.pristine, search.t0, hooks.pool, hooks.stop,
                          &books.outlinedAttempts};
  const AttemptContext context{&hooks, search.t0, &search.split, &books.outlinedAttempts,
                               hooks.stop};
  OrientationPlan plan = PlanOrientation(source, turn, orientation, quick);
  Batch plain = ToBatch(std::move(plan.plain));
  std::array<Batch, 2> enlarged{ToBatch(std::move(plan.enlarged[0])),
                                ToBatch(std::move(plan.enlarged[1]))};
  Batch rectified;
  // After the batches, whose groups its tasks hold.
  GroupRunner runner(context, hooks, books, *search.object, search.pristine);
  runner.Launch(plain, TaskSet::Urgency::kNow);
  for (Batch& batch : enlarged) runner.Launch(batch, TaskSet::Urgency::kSpare);
  // The first outline fixes the resampling, which can begin before the plain copy's last group.
  bool resample = false;
  const auto planRectified = [&] {
    if (resample || !plan.plainPlanned || !books.outlineFound ||
        (turn.mirrored &&
         !Outlined(books.outlinedAttempts, orientation, kRectifiedScale, true, {}))) {
      return;
    }
    rectified = ToBatch(PlanRectified(source, turn, orientation, books.outline));
    resample = !rectified.empty();
    if (resample) runner.Launch(rectified, TaskSet::Urgency::kNow);
  };
  const std::function<void()> early =
      runner.HasPool() ? std::function<void()>(planRectified) : std::function<void()>{};
  // Every one of the twenty attempts outlined the upright symbol and none could read it: its
  // modules are too fine or too blurred for this scale, and after the first group the upright
  // resampling and the copy enlarged twice come before the other thresholds at scale 1.
  const bool fine = search.fineFirst && turn.turn == 0 && !turn.mirrored && !plain.empty();
  const std::size_t head = fine ? 1 : plain.size();
  if (runner.Settle(plain, early, 0, head)) return true;
  if (books.stopped) return false;
  if (fine) {
    planRectified();
    if (resample && (runner.Settle(rectified) || books.stopped)) return books.outcome.recognized;
    if (runner.Settle(enlarged[0]) || books.stopped) return books.outcome.recognized;
    if (runner.Settle(plain, {}, head, plain.size()) || books.stopped) {
      return books.outcome.recognized;
    }
    return runner.Settle(enlarged[1]);
  }
  planRectified();
  if (resample) {
    if (runner.Settle(rectified)) return true;
    if (books.stopped) return false;
  }
  if (runner.Settle(enlarged[0]) || books.stopped) return books.outcome.recognized;
  return runner.Settle(enlarged[1]);
}

// The passes of one turn alone, before any probe: the census showed it plainly.
ExtendedOutcome RunTurn(CopiesSearch& search, ExtendedHooks& hooks, std::int32_t degrees) {
  Begin(search, hooks);
  for (std::size_t i = 0; i < kSearchTurns.size(); ++i) {
    if (kSearchTurns[i] != degrees) continue;
    search.books.done[i] = true;
    RunOrientation(search, hooks, RasterTransform{kSearchTurns[i], false, 1}, i, true);
  }
  return search.books.outcome;
}

// The turns the probe finds stacked patterns on, strongest first; then their mirrored copies
// where an outline was found and its reading failed.
ExtendedOutcome Run(CopiesSearch& search, ExtendedHooks& hooks) {
  Begin(search, hooks);
  SearchBooks& books = search.books;
  if (hooks.cancelled && hooks.cancelled()) return books.outcome;
  if (hooks.budget != nullptr) {
    hooks.budget->Spend(kProbePasses * std::int64_t{search.pristine.width} *
                        search.pristine.height);
  }
  const TurnScores score = ProbeTurns(search.pristine, search.t0, *search.object, hooks.stop);
  if (*std::max_element(score.begin(), score.end()) < kMinStackedPatterns) return books.outcome;
  // Strongest orientation first; none without a stack of both patterns.
  const auto order = TurnOrder(score);
  for (bool mirrored : {false, true}) {
    for (std::size_t i : order) {
      if (score[i] < kMinStackedPatterns) continue;
      // A mirrored copy shows the same patterns; it is worth trying only where an outline was
      // found and its reading failed, and then only the attempts that found one.
      if (mirrored ? !books.outlined[i] : books.done[i]) continue;
      if (RunOrientation(search, hooks, RasterTransform{kSearchTurns[i], mirrored, 1}, i)) {
        return books.outcome;
      }
      if (books.stopped) return books.outcome;
    }
  }
  return books.outcome;
}

}  // namespace

ExtendedOutcome RunExtendedSearch(const ImageBuffer& pristineFramed, std::int32_t t0,
                                  const PatternCensus& census, ExtendedHooks& hooks, PDF417* work) {
  if (pristineFramed.pixels == nullptr || pristineFramed.owned == 0) return {};
  if (!AnyStackedPattern(census)) return {};
  CopiesSearch plain(pristineFramed, t0, work);
  plain.fineFirst = hooks.twentyOutlined;
  AngleRoutes routes;
  routes.plain = [&plain](const ImageBuffer&, ExtendedHooks& rasterHooks) {
    return Run(plain, rasterHooks);
  };
  // Tilted symbols: the same search on copies turned upright by the angles a probe supports,
  // the copy's plain turn first when its own census shows one.
  routes.turned = [t0](const ImageBuffer& raster, ExtendedHooks& rasterHooks) {
    CopiesSearch search(raster, t0, nullptr);
    if (rasterHooks.budget != nullptr) {
      rasterHooks.budget->Spend(std::int64_t{raster.width} * raster.height);
    }
    const std::int32_t turned = PlainTurn(TakePatternCensus(raster, t0, rasterHooks.stop));
    if (turned >= 0) {
      ExtendedOutcome outcome = RunTurn(search, rasterHooks, turned);
      if (outcome.recognized || (rasterHooks.cancelled && rasterHooks.cancelled())) {
        return outcome;
      }
    }
    return Run(search, rasterHooks);
  };
  // A symbol the census shows on a quarter turn without a lean: that turn before any probe.
  const std::int32_t turn = PlainTurn(census);
  if (turn >= 0) {
    routes.first = [&plain, turn](const ImageBuffer&, ExtendedHooks& rasterHooks) {
      return RunTurn(plain, rasterHooks, turn);
    };
  }
  return RunWithAngles(pristineFramed, hooks, routes);
}

}  // namespace kelvaro
