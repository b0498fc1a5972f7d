// The picture loader: reads a JPEG, Windows bitmap, GIF or PNG file (told apart by content) and
// decodes it to the driver's raster, upright as the camera's orientation tag says.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loader/picture_limits.h"
#include "recognizer/driver/raster.h"

namespace kelvaro {

// A decoded picture, opaque (transparent pixels laid on white), or the reason there is none.
struct LoadedRaster {
  Raster raster;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

LoadedRaster LoadPictureFile(const std::string& path);
LoadedRaster DecodePicture(std::span<const std::uint8_t> contents);

}  // namespace kelvaro
