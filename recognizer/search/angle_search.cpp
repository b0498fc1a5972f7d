// Tilted symbols: the probe's angles ranked, each tried on a copy turned upright by it, with the
// attempts renumbered after those already run and marked with the angle.
#include "recognizer/search/angle_search.h"

#include <cmath>

#include "recognizer/image/rotate_upright.h"
#include "recognizer/search/angle_probe.h"
#include "recognizer/search/extended_plan.h"

namespace kelvaro {

namespace {

// Texture chains a pattern now and then; a tilted symbol chains several of both kinds.
constexpr std::int32_t kMinSupport = 2;
// Below this the passes and the outline's upright resampling read the picture as it lies.
constexpr double kSmallestTilt = 7.0;
constexpr std::int64_t kTiltProbePasses = 2;

}  // namespace

ExtendedOutcome RunWithAngles(const RasterView& pristineFramed, ExtendedHooks& hooks,
                              const AngleRoutes& routes) {
  std::int32_t attempts = 0;
  // Attempt numbers carry on across the copies; an attempt on a turned copy shows its angle.
  // Numbered as they are reported: a route may run its search in more than one go. The attempt
  // that reads is the last one reported.
  const auto run = [&](const RasterSearch& search, const RasterView& raster, double angle) {
    ExtendedHooks marked = hooks;
    marked.report = [&hooks, &attempts, angle](const ExtendedAttemptReport& r) {
      ExtendedAttemptReport shown = r;
      shown.index = attempts++;
      shown.transform.angle = angle;
      if (hooks.report) hooks.report(shown);
    };
    ExtendedOutcome outcome = search(raster, marked);
    if (outcome.recognized) {
      outcome.attempt.index = attempts - 1;
      outcome.attempt.transform.angle = angle;
      outcome.sourceWidth = pristineFramed.width;
      outcome.sourceHeight = pristineFramed.height;
    }
    return outcome;
  };
  const auto stopped = [&hooks](const ExtendedOutcome& outcome) {
    return outcome.recognized || (hooks.cancelled && hooks.cancelled());
  };
  if (routes.first) {
    ExtendedOutcome outcome = run(routes.first, pristineFramed, 0.0);
    if (stopped(outcome)) return outcome;
  }
  if (hooks.cancelled && hooks.cancelled()) return {};
  const std::int64_t picturePixels = std::int64_t{pristineFramed.width} * pristineFramed.height;
  // The probe's lines in four directions, both ways, and once more turned: about two passes.
  if (hooks.budget != nullptr) hooks.budget->Spend(kTiltProbePasses * picturePixels);
  const TiltEstimate tilt = EstimateTilt(pristineFramed, hooks.stop);
  // Whole degrees: the passes cope with a little tilt, and the reports stay short.
  const double angle = std::round(tilt.angle);
  const PixelPoint size = RotatedSize(pristineFramed.width, pristineFramed.height, angle);
  if (tilt.support >= kMinSupport && std::abs(tilt.angle) >= kSmallestTilt &&
      static_cast<std::int64_t>(size.x) * size.y <= kMaxCopyPixels) {
    if (hooks.budget != nullptr) hooks.budget->Spend(std::int64_t{size.x} * size.y);
    const Raster turned = RotatedCopy(pristineFramed, angle, hooks.stop);
    ExtendedOutcome outcome = run(routes.turned, turned, angle);
    if (stopped(outcome)) return outcome;
  }
  return run(routes.plain, pristineFramed, 0.0);
}

}  // namespace kelvaro
