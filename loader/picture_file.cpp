// Reading a picture file whole, telling its format by content and handing it to that format's
// decoder; the file-level refusals and the orientation tag are applied here for all formats.
#include "loader/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "loader/exif_orientation.h"
#include "loader/format_readers.h"
#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

PictureLoad Failure(std::string reason) {
  return {Picture(), std::move(reason)};
}

// The size test comes first so that a file shorter than the magic is not compared past its end.
// Bytes are compared as unsigned: where char is signed, the 0xFF of a JPEG would be -1 on one side
// and 255 on the other.
bool StartsWith(std::span<const std::uint8_t> contents, std::string_view magic) {
  return contents.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), contents.begin(),
                    [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
}

// Closes the descriptor on every path out of the reading.
struct OpenFile {
  int descriptor = -1;
  ~OpenFile() {
    if (descriptor >= 0) close(descriptor);
  }
};

// Takes its reason from errno, so call it straight after the failed call, before anything else can
// change errno.
std::string CannotRead() {
  return std::string("cannot read file: ") + std::strerror(errno);
}

}  // namespace

PictureLoad LoadPictureFile(const std::string& path, const PictureAdmission& admit) {
  if (path.empty()) return Failure("no file name given");
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Failure("no such file");
  if (S_ISDIR(info.st_mode)) return Failure("is a directory, not a picture file");
  OpenFile file;
  file.descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.descriptor < 0) return Failure(CannotRead());
  if (info.st_size > kMaxPictureFileBytes) return Failure("file too large for a picture");

  // Read to the end rather than trusting the size: devices and pipes report none.
  std::vector<std::uint8_t> contents;
  try {
    // The spare byte lets the end be seen without growing: for a reported 1000 bytes the buffer
    // has 1001, the first read can fill 1000 and the next returns 0. A negative size counts as 0,
    // since the cast would make it huge.
    contents.resize(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1);
    std::size_t filled = 0;
    for (;;) {
      if (filled == contents.size()) {
        // Growth stops at one byte past the limit, so a full buffer of that size proves the file
        // too large.
        if (contents.size() > static_cast<std::size_t>(kMaxPictureFileBytes)) {
          return Failure("file too large for a picture");
        }
        // A source that reports no size starts at 1 byte and grows to 4098, then 12292.
        contents.resize(std::min<std::size_t>(2 * contents.size() + 4096,
                                              static_cast<std::size_t>(kMaxPictureFileBytes) + 1));
      }
      const ssize_t got = read(file.descriptor, contents.data() + filled, contents.size() - filled);
      if (got < 0) {
        // A signal came before any byte was read; `filled` is unchanged, so the same read is
        // repeated.
        if (errno == EINTR) continue;
        return Failure(CannotRead());
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    if (filled > static_cast<std::size_t>(kMaxPictureFileBytes)) {
      return Failure("file too large for a picture");
    }
    contents.resize(filled);
  } catch (const std::bad_alloc&) {
    return Failure("not enough memory to read the file");
  }
  return DecodePicture(contents, admit);
}

PictureLoad DecodePicture(std::span<const std::uint8_t> contents, const PictureAdmission& admit) {
  if (contents.empty()) return Failure("empty file");
  // Stays 1, meaning no turn, for GIF and bitmap, whose decoders are not given it.
  int orientation = 1;
  PictureLoad loaded;
  if (StartsWith(contents, "\xFF\xD8")) {
    loaded = DecodeJpeg(contents, orientation, admit);
  } else if (StartsWith(contents, "\x89PNG\r\n\x1A\n")) {
    loaded = DecodePng(contents, orientation, admit);
  } else if (StartsWith(contents, "GIF87a") || StartsWith(contents, "GIF89a")) {
    loaded = DecodeGif(contents, admit);
  } else if (StartsWith(contents, "BM")) {
    loaded = DecodeBmp(contents, admit);
  } else {
    return Failure("not a JPEG, bitmap, GIF or PNG picture");
  }
  if (!loaded) return loaded;
  if (loaded.picture.width < 1 || loaded.picture.height < 1)
    return Failure("picture has no pixels");
  // Both rasters exist during the turn; the JPEG and PNG decoders have already counted the second
  // one in the need they put to `admit`.
  if (orientation != 1) {
    Picture upright;
    if (!OrientUpright(loaded.picture, orientation, upright)) return Failure(kNoMemoryForPicture);
    loaded.picture = std::move(upright);
  }
  return loaded;
}

}  // namespace kelvaro
