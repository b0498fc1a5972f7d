// Pictures from files or from bytes in memory, for programs that have not decoded them yet: a
// JPEG, Windows bitmap, GIF or PNG (told apart by content) turned upright, or why it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kelvaro/export.h"
#include "kelvaro/picture_view.h"

namespace kelvaro {

// A decoded picture that owns its pixels: opaque (transparent pixels laid on white), upright as
// the camera's orientation tag says, blue-green-red with the bottom row first and rows padded to
// a multiple of 4 bytes, the layout ReadBarcodes reads fastest.
struct Picture {
  std::vector<std::uint8_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::kBgrBottomUp;

  // Valid while the picture lives and its pixels are not changed.
  PictureView view() const {
    return {pixels.empty() ? nullptr : pixels.data(), width, height, stride, format};
  }
};

// The picture, or in `failure` the reason it was refused ("no such file", "empty file", "picture
// too large: …", "not a JPEG, bitmap, GIF or PNG picture", a damaged file's fault, …).
struct PictureLoad {
  Picture picture;
  std::string failure;
  explicit operator bool() const { return failure.empty(); }
};

// Files above 256 MiB and pictures above 64 megapixels are refused before they are decoded;
// damaged data is refused, never guessed at. Throws nothing.
KELVARO_EXPORT PictureLoad LoadPictureFile(const std::filesystem::path& path);
// The same for a file's contents already in memory.
KELVARO_EXPORT PictureLoad LoadPictureMemory(std::span<const std::uint8_t> contents);

}  // namespace kelvaro
