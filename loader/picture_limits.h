// The limits that keep hostile picture files harmless, shared by every reader and by the
// window's adapter.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;
// A header that claims more than this is damage, not a large picture: no bitmap or GIF file
// that fits the file size limit could carry it.
inline constexpr std::int64_t kImplausiblePicturePixels = 16384LL * 16384;

// The refusal for a picture whose header asks for more than the pixel limit.
inline std::string PictureTooLarge(std::int64_t width, std::int64_t height) {
  return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels (at most 64 megapixels)";
}

}  // namespace kelvaro
