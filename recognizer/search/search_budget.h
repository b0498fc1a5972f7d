// The work the extended search may do on one picture, counted in passes over a raster of the
// picture's size, and set by what the pattern census found there.
#pragma once

#include <cstdint>

#include "recognizer/search/pattern_census.h"

namespace kelvaro {

class SearchBudget {
 public:
  // `passes` passes over a raster of `picturePixels` pixels; none, or a NaN: nothing may be spent.
  SearchBudget(double passes, std::int64_t picturePixels);
  // Work over `pixels` pixels: one pass, or one copy made, of a raster that large.
  void Spend(std::int64_t pixels) { spent_ += pixels; }
  // Once true, the search makes no further attempt: the work counted so far has used it up.
  bool Exhausted() const { return spent_ >= limit_; }
  // The passes spent so far.
  double SpentPasses() const;

 private:
  std::int64_t limit_ = 0;
  std::int64_t spent_ = 0;
  std::int64_t picturePixels_ = 1;
};

// The passes a picture's census earns, times `effort`: a few for a lone stacked pattern, more
// for each further pattern that stacks with its kind and balances the other, up to a bound.
double SearchPasses(const PatternCensus& census, double effort);

}  // namespace kelvaro
