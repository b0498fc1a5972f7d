// The decoders behind the loader, one per format: each checks the pixel limit before it allocates
// and refuses damaged data with a reason; turning a photo upright is left to the caller.
#pragma once

#include <cstdint>
#include <span>

#include "loader/picture_file.h"

namespace kelvaro {

// Each returns the picture as stored, with `orientation` set from the file's EXIF tag where the
// format carries one (1 = as stored).
LoadedRaster DecodeJpeg(std::span<const std::uint8_t> contents, int& orientation);
LoadedRaster DecodePng(std::span<const std::uint8_t> contents, int& orientation);
LoadedRaster DecodeGif(std::span<const std::uint8_t> contents);
LoadedRaster DecodeBmp(std::span<const std::uint8_t> contents);

}  // namespace kelvaro
