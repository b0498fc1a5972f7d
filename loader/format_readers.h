// The decoders behind the loader, one per format: each checks the pixel limit before it allocates
// and refuses damaged data with a reason; turning a photo upright is left to the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loader/picture_file.h"

namespace kelvaro {

// Each returns the picture as stored, with `orientation` set from the file's EXIF tag where the
// format carries one (1 = as stored).
PictureLoad DecodeJpeg(std::span<const std::uint8_t> contents, int& orientation,
                       const PictureAdmission& admit);
PictureLoad DecodePng(std::span<const std::uint8_t> contents, int& orientation,
                      const PictureAdmission& admit);
PictureLoad DecodeGif(std::span<const std::uint8_t> contents, const PictureAdmission& admit);
PictureLoad DecodeBmp(std::span<const std::uint8_t> contents, const PictureAdmission& admit);

// The size limits, then the caller's say: empty when decoding may allocate `decodeBytes`.
inline std::string Admit(const PictureAdmission& admit, std::int64_t width, std::int64_t height,
                         std::int64_t decodeBytes) {
  if (std::string refusal = PictureSizeRefusal(width, height); !refusal.empty()) return refusal;
  if (!admit) return {};
  return admit({static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), decodeBytes});
}

}  // namespace kelvaro
