// The in-memory host of the driver.
#include "recognizer/api/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

PictureSize MemoryPlatform::QueryPictureSize() {
  // Negative sizes are clamped before the cast, which would otherwise turn them into huge unsigned
  // numbers.
  const auto needed = static_cast<std::size_t>(std::max(picture_->stride, 0)) *
                      static_cast<std::size_t>(std::max(picture_->height, 0));
  // A row must hold three bytes a pixel and the buffer all rows: 10 x 2 pixels with stride 32 need
  // 64 bytes. Otherwise the zero size says there is no picture.
  if (picture_->width <= 0 || picture_->height <= 0 || picture_->stride < 3 * picture_->width ||
      picture_->pixels.size() < needed) {
    return {};
  }
  return {picture_->width, picture_->height};
}

void MemoryPlatform::FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) {
  const auto rowBytes = static_cast<std::size_t>(std::min(stride, picture_->stride));
  for (std::int32_t y = 0; y < picture_->height; ++y) {
    const auto destination = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    // Stops before a row that would not fit whole.
    if (destination + rowBytes > raster.size()) break;
    std::memcpy(raster.data() + destination,
                picture_->pixels.data() +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_->stride),
                rowBytes);
  }
  // An owned picture can be fetched only once; afterwards `QueryPictureSize` answers zeros, so the
  // size must be asked first.
  if (picture_ == &owned_) owned_ = Raster{};
}

void MemoryPlatform::ReportAttempt(const AttemptReport& report) {
  // Recorded first, so the callback already finds the report in `attempts`.
  attempts.push_back(report);
  if (onAttempt) onAttempt(report);
}

void MemoryPlatform::ReportExtendedAttempt(const ExtendedAttemptReport& report) {
  extendedAttempts.push_back(report);
  if (onExtendedAttempt) onExtendedAttempt(report);
}

void MemoryPlatform::ReceivePayload(std::span<const std::uint8_t> content) {
  payload.assign(content.begin(), content.end());
}

}  // namespace kelvaro
