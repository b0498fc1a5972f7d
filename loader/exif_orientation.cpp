// Reading the orientation tag from an EXIF block and mirroring or turning the stored raster so
// that it stands as the photo was taken.
#include "loader/exif_orientation.h"

#include <cstddef>
#include <cstring>

#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

// Finds out how a photo was held and rebuilds its raster the right way up. ExifOrientation walks
// the first directory of the block and falls back to 1, as stored, whenever something does not
// fit. OrientUpright takes such a number and fills a new raster by asking, for each target pixel,
// which stored pixel belongs there. The two share no state, so the caller carries the number from
// one to the other.
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

struct TiffReader {
  std::span<const std::uint8_t> bytes;
  bool bigEndian = false;

  bool Has(std::size_t at, std::size_t size) const {
    return at <= bytes.size() && size <= bytes.size() - at;
  }
  // Takes the most significant byte first in either order: 01 12 in a big-endian block and 12 01
  // in a little-endian one both give 0x0112. The range must have been checked with Has.
  std::uint32_t Read(std::size_t at, int size) const {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint8_t byte = bytes[at + static_cast<std::size_t>(bigEndian ? i : size - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  }
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> tiff) {
  TiffReader reader{tiff};
  if (!reader.Has(0, 8)) return 1;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    reader.bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return 1;
  }
  if (reader.Read(2, 2) != 42) return 1;
  // Only the first directory describes the main picture; the second is the thumbnail's.
  const std::size_t directory = reader.Read(4, 4);
  if (!reader.Has(directory, 2)) return 1;
  const std::uint32_t entries = reader.Read(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * std::size_t{i};
    // Checked for each entry, so a false entry count ends the search at the end of the block.
    if (!reader.Has(entry, 12)) return 1;
    if (reader.Read(entry, 2) != kOrientationTag) continue;
    if (reader.Read(entry + 2, 2) != kTypeShort || reader.Read(entry + 4, 4) != 1) return 1;
    // A short fills the first two bytes of the 4-byte value field in both byte orders, so only
    // those are read.
    const std::uint32_t value = reader.Read(entry + 8, 2);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

bool OrientUpright(const Picture& stored, int orientation, Picture& upright) {
  const bool swapsSides = orientation >= 5 && orientation <= 8;
  const std::int32_t width = swapsSides ? stored.height : stored.width;
  const std::int32_t height = swapsSides ? stored.width : stored.height;
  if (!AllocatePicture(upright, width, height)) return false;
  const std::int64_t storedWidth = stored.width;
  const std::int64_t storedHeight = stored.height;
  for (std::int64_t y = 0; y < height; ++y) {
    std::uint8_t* to = TopDownRow(upright, y);
    for (std::int64_t x = 0; x < width; ++x, to += 3) {
      // (fromX, fromY): the stored pixel, counted from the stored picture's top-left corner,
      // that the tag puts at (x, y) of the picture as taken.
      std::int64_t fromX = x, fromY = y;
      // Orientation 6 on a stored picture 4 wide and 3 high gives one 3 wide and 4 high. Its pixel
      // (0, 0) comes from stored (0, 2), the bottom-left corner, and (2, 0) from stored (0, 0): a
      // clockwise quarter turn.
      switch (orientation) {
        case 2:
          fromX = storedWidth - 1 - x;
          break;
        case 3:
          fromX = storedWidth - 1 - x, fromY = storedHeight - 1 - y;
          break;
        case 4:
          fromY = storedHeight - 1 - y;
          break;
        case 5:
          fromX = y, fromY = x;
          break;
        case 6:
          fromX = y, fromY = storedHeight - 1 - x;
          break;
        case 7:
          fromX = storedWidth - 1 - y, fromY = storedHeight - 1 - x;
          break;
        case 8:
          fromX = storedWidth - 1 - y, fromY = x;
          break;
        default:
          break;
      }
      // Stored rows run bottom-up in memory, so with a height of 3 the top row, fromY = 0, is
      // found at row 2.
      const std::uint8_t* from = stored.pixels.data() +
                                 static_cast<std::size_t>(storedHeight - 1 - fromY) *
                                     static_cast<std::size_t>(stored.stride) +
                                 static_cast<std::size_t>(3 * fromX);
      std::memcpy(to, from, 3);
    }
  }
  return true;
}

}  // namespace kelvaro
