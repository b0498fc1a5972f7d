// The inverted copy and the search on it: the passes look for dark bars on light paper, which a
// light-on-dark symbol shows only with its grey levels turned round.
#include "recognizer/search/inverted_copy.h"

#include <algorithm>
#include <cstring>

#include "recognizer/image/frame_picture.h"
#include "recognizer/search/pattern_census.h"

namespace kelvaro {

// Gives the extended search a negative of the framed picture and makes its results look like a
// continuation of the caller's run. The copy is made first, then its own threshold and census are
// derived from it, and the search runs on these through hooks that shift attempt numbers. The copy
// is released on return, also when something throws.
ImageBuffer InvertedCopy(const ImageBuffer& framed, const ReadStop* stop) {
  const std::int64_t size = static_cast<std::int64_t>(framed.stride) * framed.height;
  ImageBuffer copy{AllocatePixels(size), framed.width, framed.stride, framed.height, 1};
  return Filled(copy, [&](ImageBuffer& into) {
    StopMeter meter(stop);
    const auto rowBytes = static_cast<std::size_t>(framed.stride);
    for (std::int32_t y = 0; y < framed.height; ++y) {
      meter.Add(framed.width);
      const std::uint8_t* from = framed.pixels + static_cast<std::size_t>(y) * rowBytes;
      std::uint8_t* to = into.pixels + static_cast<std::size_t>(y) * rowBytes;
      // Whitens the whole stride, so the frame and any padding bytes are set even in rows skipped
      // below.
      std::memset(to, 255, rowBytes);
      if (y < kFrameBorder || y >= framed.height - kFrameBorder) continue;
      const auto first = static_cast<std::size_t>(3 * kFrameBorder);
      // For a picture narrower than two borders this equals `first`, so the row stays white.
      const auto last =
          static_cast<std::size_t>(3 * std::max(kFrameBorder, framed.width - kFrameBorder));
      for (std::size_t i = first; i < last; ++i) to[i] = static_cast<std::uint8_t>(255 - from[i]);
    }
  });
}

ExtendedOutcome RunInvertedSearch(const ImageBuffer& pristineFramed, std::int32_t t0,
                                  std::int32_t firstIndex, ExtendedHooks& hooks) {
  ImageBuffer inverted = InvertedCopy(pristineFramed, hooks.stop);
  const ReleaseOnExit releaseInverted{inverted};
  // The threshold turns with the grey levels: 180 becomes 75.
  const std::int32_t invertedT0 = std::clamp(255 - t0, 0, 255);
  ExtendedHooks numbered = hooks;
  numbered.report = [&hooks, firstIndex](const ExtendedAttemptReport& r) {
    ExtendedAttemptReport shown = r;
    shown.index += firstIndex;
    if (hooks.report) hooks.report(shown);
  };
  const PatternCensus census = TakePatternCensus(inverted, invertedT0, hooks.stop);
  ExtendedOutcome outcome = RunExtendedSearch(inverted, invertedT0, census, numbered);
  // The wrapper shifted only the reported copies, so the outcome's own index needs it too.
  if (outcome.recognized) outcome.attempt.index += firstIndex;
  return outcome;
}

}  // namespace kelvaro
