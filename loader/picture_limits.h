// The limits that keep hostile picture files harmless, shared by every reader and by the
// window's adapter.
#pragma once

#include <cstdint>
#include <string>

#include "recognizer/image/frame_picture.h"

namespace kelvaro {

inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;
// A header that claims more than this is damage, not a large picture: no bitmap or GIF file
// that fits the file size limit could carry it.
inline constexpr std::int64_t kImplausiblePicturePixels = 16384LL * 16384;
// The recognition holds the picture framed by its white border: a thin strip must not hold more
// that way than the largest square picture, 8192 x 8192, does.
inline constexpr std::int64_t kLargestSide = 8192;
inline constexpr std::int64_t kMaxFramedPixels =
    (kLargestSide + 2 * kFrameBorder) * (kLargestSide + 2 * kFrameBorder);

// The refusal for a picture whose header asks for more than the pixel limit.
inline std::string PictureTooLarge(std::int64_t width, std::int64_t height) {
  return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels (at most 64 megapixels)";
}

// The refusal for a picture of this size, empty when it is within both limits.
inline std::string PictureSizeRefusal(std::int64_t width, std::int64_t height) {
  if (width * height > kMaxPicturePixels) return PictureTooLarge(width, height);
  const std::int64_t framedWidth = width + 2 * kFrameBorder;
  const std::int64_t framedHeight = height + 2 * kFrameBorder;
  if (framedWidth * framedHeight <= kMaxFramedPixels) return {};
  const std::string largest = std::to_string(kLargestSide + 2 * kFrameBorder);
  return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, " + std::to_string(framedWidth) + " x " + std::to_string(framedHeight) +
         " with the recognition's white border (at most " + largest + " x " + largest + ")";
}

// The refusal for a file whose compressed data is too short for the pixels its header declares.
inline std::string ImplausiblySmall(std::size_t bytes, std::int64_t width, std::int64_t height) {
  return "broken picture: " + std::to_string(bytes) + " bytes cannot hold the " +
         std::to_string(width) + " x " + std::to_string(height) + " pixels the header declares";
}

}  // namespace kelvaro
