// The installed face of the picture loader: its picture handed over as it is, refusals included,
// and whatever escapes it turned into a refusal.
#include "kelvaro/picture_file.h"

#include <exception>
#include <new>
#include <utility>

#include "loader/picture_file.h"

namespace kelvaro {

namespace {

PictureLoad Refused(const char* reason) {
  PictureLoad picture;
  picture.failure = reason;
  return picture;
}

}  // namespace

PictureLoad LoadPictureFile(const std::filesystem::path& path) {
  try {
    return LoadPictureFile(path.string(), PictureAdmission{});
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
    return DecodePicture(contents, PictureAdmission{});
  } catch (const std::bad_alloc&) {
    return Refused("not enough memory for the picture");
  } catch (const std::exception& failure) {
    return Refused(failure.what());
  }
}

}  // namespace kelvaro
