// The recognition driver: the picture export, its framing, and the threshold schedule.
#include "recognizer/api/run_recognition.h"

#include <memory>

#include "recognizer/image/brightness.h"
#include "recognizer/image/frame_picture.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

std::int32_t RunRecognition(RecognitionPlatform& platform) {
  auto object = std::make_unique<PDF417>();

  const PictureSize size = platform.QueryPictureSize();
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxPictureSide ||
      size.height > kMaxPictureSide) {
    return kPictureError;
  }
  const auto stride = static_cast<std::int32_t>(StrideForWidth(size.width));
  const std::int64_t rasterSize = static_cast<std::int64_t>(stride) * size.height;
  ImageBuffer exported{AllocatePixels(rasterSize), size.width, stride, size.height, 1};
  try {
    platform.FetchPictureRows(
        std::span<std::uint8_t>(exported.pixels, static_cast<std::size_t>(rasterSize)), stride);
  } catch (...) {
    ReleaseImageBuffer(exported);
    throw;
  }
  std::uint64_t brightestSum = 0;
  object->image = AddWhiteBorder(exported, brightestSum);

  const ScheduleResult result = RunAttemptSchedule(
      *object, MeanBrightness(brightestSum, object->image.width, object->image.height), platform);
  if (result.outcome != ScheduleOutcome::kRead) return kNotRecognized;
  platform.AppendResultLine(result.symbol.resultText);
  platform.ReceivePayload(result.symbol.payload);
  platform.ReceiveCorners(result.corners);
  return kRecognized;
}

}  // namespace kelvaro
