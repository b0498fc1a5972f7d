// The picture loader: reads a JPEG, Windows bitmap, GIF or PNG file (told apart by content) and
// decodes it to the driver's raster, upright as the camera's orientation tag says.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "loader/picture_limits.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/raster.h"

namespace kelvaro {

// A decoded picture, opaque (transparent pixels laid on white), or the reason there is none.
struct LoadedRaster {
  Raster raster;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

// What decoding a picture will hold besides the file's bytes, known from its header before any
// pixel memory is taken: the raster, the decoder's own buffers and the upright copy, if any.
struct PictureNeed {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t decodeBytes = 0;
};

// Asked once a header has passed the size limits, before decoding allocates: an empty answer
// lets the decoding go on, any other is the refusal that ends it. It may wait, for memory that
// other pictures hold.
using PictureAdmission = std::function<std::string(const PictureNeed&)>;

LoadedRaster LoadPictureFile(const std::string& path, const PictureAdmission& admit = {});
LoadedRaster DecodePicture(std::span<const std::uint8_t> contents,
                           const PictureAdmission& admit = {});

// The bytes of a raster of this size as the loader and the driver lay it out.
constexpr std::int64_t RasterBytes(std::int64_t width, std::int64_t height) {
  return StrideForWidth(width) * height;
}

}  // namespace kelvaro
