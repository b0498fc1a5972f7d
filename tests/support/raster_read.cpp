// The recording read: the options' own callbacks run after the record is kept.
#include "tests/support/raster_read.h"

#include <utility>

namespace kelvaro::testing {

PictureView BottomUpView(const Raster& raster) {
  return PictureView{raster.pixels.data(), raster.width, raster.height, raster.stride,
                     PixelFormat::kBgrBottomUp};
}

RecordedRead ReadRecorded(const Raster& raster, ReadOptions options) {
  RecordedRead record;
  options.onAttempt = [&record, told = std::move(options.onAttempt)](const AttemptReport& r) {
    record.attempts.push_back(r);
    if (told) told(r);
  };
  options.onExtendedAttempt =
      [&record, told = std::move(options.onExtendedAttempt)](const ExtendedAttempt& r) {
        record.extendedAttempts.push_back(r);
        if (told) told(r);
      };
  record.results = ReadBarcodes(BottomUpView(raster), options);
  return record;
}

}  // namespace kelvaro::testing
