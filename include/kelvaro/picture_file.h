// Pictures from files or from bytes in memory, for programs that have not decoded them yet: a
// JPEG, Windows bitmap, GIF or PNG (told apart by content) turned upright, or why it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "kelvaro/export.h"
#include "kelvaro/picture.h"

namespace kelvaro {

// Files above 256 MiB and pictures above 64 megapixels are refused before they are decoded;
// damaged data is refused, never guessed at. Throws nothing.
KELVARO_EXPORT PictureLoad LoadPictureFile(const std::filesystem::path& path);
// The same for a file's contents already in memory.
KELVARO_EXPORT PictureLoad LoadPictureMemory(std::span<const std::uint8_t> contents);

}  // namespace kelvaro
