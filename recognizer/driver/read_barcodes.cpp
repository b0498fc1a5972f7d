// The library's reading of a picture in memory: framed straight from the caller's view, then the
// same threshold schedule as the window's driver, with the caller's options as its host.
#include <array>
#include <memory>

#include "kelvaro/kelvaro.h"
#include "recognizer/driver/attempt_schedule.h"
#include "recognizer/driver/frame_picture.h"
#include "recognizer/driver/symbol_result.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

namespace {

class OptionsHost final : public AttemptHost {
 public:
  explicit OptionsHost(const ReadOptions& options) : options_(options) {}
  bool CancelRequested() override {
    return (options_.cancelFlag != nullptr && options_.cancelFlag->load()) ||
           (options_.cancel && options_.cancel());
  }
  void ReportAttempt(const AttemptReport& report) override {
    if (options_.onAttempt) options_.onAttempt(report);
  }

 private:
  const ReadOptions& options_;
};

// Framed corners are bottom-up and shifted by the border. End A of a side is normally its lower
// end in the picture; the symbol is taken as it lies, so the ends are ordered by height.
std::array<Point, 4> PictureCorners(const PDF417& object, std::int32_t pictureHeight) {
  const auto toPicture = [&](std::size_t index) {
    const PixelPoint p = object.edgePoints[index];
    return Point{p.x - kFrameBorder, pictureHeight - 1 - (p.y - kFrameBorder)};
  };
  // Outer corners: start side end B [0] and end A [2], stop side end B [5] and end A [7].
  const bool endBOnTop = object.edgePoints[0].y >= object.edgePoints[2].y;
  if (endBOnTop) return {toPicture(0), toPicture(5), toPicture(7), toPicture(2)};
  return {toPicture(2), toPicture(7), toPicture(5), toPicture(0)};
}

}  // namespace

std::vector<ReadResult> ReadBarcodes(const PictureView& picture, const ReadOptions& options) {
  ReadResult result;
  if (!IsUsablePicture(picture)) {
    result.status = ReadStatus::kPictureError;
    return {result};
  }
  auto object = std::make_unique<PDF417>();
  object->image = FramePicture(picture);
  if (options.onPictureCopied) options.onPictureCopied();
  OptionsHost host(options);
  const ScheduleResult read = RunAttemptSchedule(*object, host);
  if (read.outcome == ScheduleOutcome::kCancelled) {
    result.status = ReadStatus::kCancelled;
    return {result};
  }
  if (read.outcome != ScheduleOutcome::kRead) return {result};

  FillContent(read.symbol, result);
  result.corners = PictureCorners(*object, picture.height);
  result.rows = object->rowCount;
  result.columns = object->columnCount;
  result.ecLevel = object->ecLevel;
  result.attempt = read.attempt;
  result.threshold = read.threshold;
  return {result};
}

}  // namespace kelvaro
