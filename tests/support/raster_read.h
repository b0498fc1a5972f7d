// A test raster read through the library as its callers read it, with every attempt's report
// kept for the test to look at.
#pragma once

#include <vector>

#include "kelvaro/kelvaro.h"
#include "recognizer/image/raster.h"

namespace kelvaro::testing {

struct RecordedRead {
  std::vector<ReadResult> results;
  std::vector<AttemptReport> attempts;
  std::vector<ExtendedAttempt> extendedAttempts;

  bool Read() const { return !results.empty() && results.front().status == ReadStatus::kRead; }
  // The first symbol read, or the result that says why none was.
  const ReadResult& First() const { return results.front(); }
};

// The raster where it lies: blue, green, red, its bottom row first.
PictureView BottomUpView(const Raster& raster);

// The reports go to the record; callbacks already in `options` are called as well.
RecordedRead ReadRecorded(const Raster& raster, ReadOptions options = {});

}  // namespace kelvaro::testing
