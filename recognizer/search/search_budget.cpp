// Counting in pixels rather than time makes the search end at the same attempt on every machine,
// at every load and for every number of threads.
#include "recognizer/search/search_budget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvaro {

namespace {

// Evidence is counted only this far: beyond it a picture is as good as covered in symbols.
constexpr std::int32_t kMostStacks = 24;
// Calibrated on the corpus and the degraded and any-angle sweeps (the reads that needed most
// against what their census earned: a 1 px module symbol stacks little at scale 1 and is read on
// the copies enlarged three times), with a fifth to spare.
constexpr double kFirstPasses = 288.0;
constexpr double kPassesPerStack = 288.0;
constexpr double kSidePasses = 480.0;

}  // namespace

SearchBudget::SearchBudget(double passes, std::int64_t picturePixels)
    : picturePixels_(std::max<std::int64_t>(picturePixels, 1)) {
  const double pixels = passes * static_cast<double>(picturePixels_);
  if (!(pixels > 0.0)) return;
  // Far beyond any picture's work: no bound, without overflow.
  limit_ = pixels >= 9.0e18 ? std::numeric_limits<std::int64_t>::max()
                            : static_cast<std::int64_t>(pixels);
}

double SearchBudget::SpentPasses() const {
  return static_cast<double>(spent_) / static_cast<double>(picturePixels_);
}

double SearchPasses(const PatternCensus& census, double effort) {
  std::int32_t stacks = 0;
  bool side = false;
  for (std::size_t i = 0; i < census.stacked.size(); ++i) {
    const std::int32_t fewer = std::min(census.stacked[i][0], census.stacked[i][1]);
    const std::int32_t more = std::max(census.stacked[i][0], census.stacked[i][1]);
    stacks = std::max(stacks, 2 * more > kMaxStackImbalance * fewer ? fewer / 2 : fewer);
    side = side || census.chained[i];
  }
  const double passes =
      kFirstPasses + kPassesPerStack * std::min(stacks, kMostStacks) + (side ? kSidePasses : 0.0);
  return std::isnan(effort) || effort < 0.0 ? 0.0 : passes * effort;
}

}  // namespace kelvaro
