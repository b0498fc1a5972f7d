// The recognition driver: the picture export, its framing, and the threshold schedule.
#include "recognizer/api/run_recognition.h"

#include <memory>
#include <span>
#include <utility>

#include "recognizer/image/brightness.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/image/raster.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

std::int32_t RunRecognition(RecognitionPlatform& platform) {
  auto object = std::make_unique<PDF417>();

  const PictureSize size = platform.QueryPictureSize();
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxPictureSide ||
      size.height > kMaxPictureSide) {
    return kPictureError;
  }
  Raster exported(size.width, size.height);
  platform.FetchPictureRows(std::span<std::uint8_t>(exported.pixels(), exported.view().Bytes()),
                            exported.stride());
  std::uint64_t brightestSum = 0;
  const Raster framed = AddWhiteBorder(std::move(exported), brightestSum);
  object->image = framed;

  const ScheduleResult result = RunAttemptSchedule(
      *object, MeanBrightness(brightestSum, object->image.width, object->image.height), platform);
  if (result.outcome != ScheduleOutcome::kRead) return kNotRecognized;
  platform.AppendResultLine(result.symbol.resultText);
  platform.ReceivePayload(result.symbol.payload);
  platform.ReceiveCorners(result.corners);
  return kRecognized;
}

}  // namespace kelvaro
