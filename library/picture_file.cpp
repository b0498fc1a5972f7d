// The installed face of the picture loader: its raster handed over as an owned picture, without
// a copy of the pixels.
#include "kelvaro/picture_file.h"

#include <exception>
#include <new>
#include <utility>

#include "loader/picture_file.h"

namespace kelvaro {

namespace {

PictureLoad FromRaster(LoadedRaster loaded) {
  PictureLoad picture;
  if (!loaded) {
    picture.failure = std::move(loaded.failure);
    return picture;
  }
  picture.picture.width = loaded.raster.width;
  picture.picture.height = loaded.raster.height;
  picture.picture.stride = loaded.raster.stride;
  picture.picture.format = PixelFormat::kBgrBottomUp;
  picture.picture.pixels = std::move(loaded.raster.pixels);
  return picture;
}

PictureLoad Refused(const char* reason) {
  PictureLoad picture;
  picture.failure = reason;
  return picture;
}

}  // namespace

PictureLoad LoadPictureFile(const std::filesystem::path& path) {
  try {
    return FromRaster(LoadPictureFile(path.string()));
  } catch (const std::bad_alloc&) {
    return Refused("not enough memory for the picture");
  } catch (const std::exception& failure) {
    return Refused(failure.what());
  }
}

PictureLoad LoadPictureMemory(std::span<const std::uint8_t> contents) {
  try {
    if (contents.size() > static_cast<std::size_t>(kMaxPictureFileBytes)) {
      return Refused("file too large for a picture");
    }
    return FromRaster(DecodePicture(contents));
  } catch (const std::bad_alloc&) {
    return Refused("not enough memory for the picture");
  } catch (const std::exception& failure) {
    return Refused(failure.what());
  }
}

}  // namespace kelvaro
