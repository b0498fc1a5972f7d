// Windows bitmap decoding: 1, 4, 8, 16, 24 and 32 bits, palettes, bit fields, RLE4/RLE8,
// top-down and bottom-up. Every size and offset in the headers is checked against the file.
#include <bit>
#include <cstring>
#include <string>

#include "loader/format_readers.h"
#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

// Turns the bytes of a bitmap file into a raster of blue, green, red pixels. DecodeBmp first has
// ReadHeader fill a Header with sizes, channel masks and palette, then applies the size limits and
// the caller's admission, and only then allocates. Uncompressed rows go one by one through
// DecodeRow, while compressed data goes through DecodeRle, which moves its own cursor over the
// raster. The row decoder does no bounds checks, so the length check in DecodeBmp has to come
// before it.
constexpr const char* kTruncated = "broken picture: the file is truncated";
constexpr std::size_t kFileHeaderSize = 14;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

// Little-endian access to the file. Read does not check its range, so callers call Has first.
struct Bytes {
  std::span<const std::uint8_t> data;
  bool Has(std::size_t at, std::size_t size) const {
    // Compares by subtraction, since at + size could wrap around for huge values and seem to fit.
    return at <= data.size() && size <= data.size() - at;
  }
  std::uint32_t Read(std::size_t at, int size) const {
    std::uint32_t value = 0;
    // Goes from the last byte to the first, so the bytes 36 04 00 00 give 0x436, which is 1078.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | data[at + static_cast<std::size_t>(i)];
    return value;
  }
};

// One colour channel inside a 16- or 32-bit pixel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t maximum = 0;  // the channel's largest value once shifted down

  // For the mask 0x7C00 the shift is 10 and the maximum 31; 31 & 32 is 0, so it passes. For 0x0A
  // the maximum is 5, and 5 & 6 is 4, so the gap is found. A zero mask is accepted as an absent
  // channel.
  static bool Make(std::uint32_t mask, Channel& channel) {
    channel = {mask, 0, 0};
    if (mask == 0) return true;
    channel.shift = std::countr_zero(mask);
    channel.maximum = mask >> channel.shift;
    return (channel.maximum & (channel.maximum + 1)) == 0;  // contiguous bits only
  }
  unsigned Value(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    // The channel's bits become the top bits of an 8-bit value, as the window's reader had it
    // (a 5-bit 31 is 248, not 255).
    const auto bits = static_cast<int>(std::bit_width(maximum));
    // A wider channel loses its low bits instead: a 10-bit 1023 becomes 1023 >> 2 = 255.
    return bits > 8 ? v >> (bits - 8) : v << (8 - bits);
  }
};

struct Colour {
  std::uint8_t blue = 0, green = 0, red = 0;
};

// What ReadHeader found. After it succeeds, width and height are at least 1 and the sign of the
// stored height survives only in topDown.
struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = kRgb;
  std::size_t dataOffset = 0;
  Colour palette[256];
  std::uint32_t paletteSize = 0;
  Channel red, green, blue, alpha;
};

PictureLoad Broken(const std::string& why) {
  return {Picture(), "broken picture: " + why};
}

// Reads the headers and the palette; an empty string means they are sound.
std::string ReadHeader(const Bytes& file, Header& header) {
  if (!file.Has(0, kFileHeaderSize + 4)) return "the bitmap header is cut off";
  header.dataOffset = file.Read(10, 4);
  const std::size_t infoSize = file.Read(kFileHeaderSize, 4);
  // The 12-byte header has 16-bit sizes, no compression field and palette entries of 3 bytes,
  // hence the separate branches below.
  const bool core = infoSize == 12;
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 &&
      infoSize != 108 && infoSize != 124) {
    return "unknown bitmap header size " + std::to_string(infoSize);
  }
  if (!file.Has(kFileHeaderSize, infoSize)) return "the bitmap header is cut off";
  constexpr std::size_t at = kFileHeaderSize;
  if (core) {
    header.width = file.Read(at + 4, 2);
    header.height = file.Read(at + 6, 2);
    header.bitsPerPixel = file.Read(at + 10, 2);
  } else {
    // The cast to 32 signed bits restores the sign before the value is widened.
    header.width = static_cast<std::int32_t>(file.Read(at + 4, 4));
    header.height = static_cast<std::int32_t>(file.Read(at + 8, 4));
    header.bitsPerPixel = file.Read(at + 14, 2);
    header.compression = file.Read(at + 16, 4);
  }
  if (header.height < 0) {
    header.topDown = true;
    // Held in 64 bits, so even the lowest 32-bit height, -2147483648, can be negated without
    // overflow.
    header.height = -header.height;
  }
  if (header.width < 1 || header.height < 1) {
    return "the bitmap header gives a size of " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " pixels";
  }

  const std::uint32_t bits = header.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "unsupported bitmap depth of " + std::to_string(bits) + " bits";
  }
  const std::uint32_t c = header.compression;
  const bool fields = c == kBitFields || c == kAlphaBitFields;
  // Each compression is tied to its depth: RLE8 to 8 bits, RLE4 to 4, bit fields to 16 or 32.
  // Uncompressed data goes with any depth accepted above.
  const bool valid = c == kRgb || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
                     (fields && (bits == 16 || bits == 32) && infoSize != 64);
  if (!valid) {
    return "unsupported bitmap compression " + std::to_string(c) + " at " + std::to_string(bits) +
           " bits";
  }
  if ((c == kRle8 || c == kRle4) && header.topDown) return "a compressed bitmap cannot be top-down";

  // Colour masks: inside the larger headers, after the 40-byte one, or the defaults.
  std::size_t paletteAt = at + infoSize;
  // In the order red, green, blue, alpha. Alpha stays 0 unless the file supplies a fourth mask,
  // and 0 makes every pixel opaque.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  if (fields) {
    const std::size_t maskCount = c == kAlphaBitFields || infoSize >= 56 ? 4 : 3;
    // Both cases come to byte 54 of the file: the larger headers hold the masks 40 bytes in, and
    // the 40-byte header is followed by them.
    const std::size_t masksAt = infoSize >= 52 ? at + 40 : paletteAt;
    if (!file.Has(masksAt, 4 * maskCount)) return "the bitmap colour masks are cut off";
    for (std::size_t i = 0; i < maskCount; ++i) masks[i] = file.Read(masksAt + 4 * i, 4);
    if (infoSize < 52) paletteAt += 4 * maskCount;
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  if (!Channel::Make(masks[0], header.red) || !Channel::Make(masks[1], header.green) ||
      !Channel::Make(masks[2], header.blue) || !Channel::Make(masks[3], header.alpha)) {
    return "a bitmap colour mask is not one run of bits";
  }

  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    const std::uint32_t used = core ? 0 : file.Read(at + 32, 4);
    // A count of 0 means a full palette, and a larger count is cut to it: at 4 bits, 0 and 20 both
    // give 16. This also keeps the loop below within palette[256].
    header.paletteSize = used > 0 && used < most ? used : most;
    const std::size_t entrySize = core ? 3 : 4;
    if (!file.Has(paletteAt, entrySize * header.paletteSize))
      return "the bitmap palette is cut off";
    for (std::uint32_t i = 0; i < header.paletteSize; ++i) {
      const std::size_t entry = paletteAt + entrySize * i;
      // Stored blue, green, red; the fourth byte of the longer entries is skipped.
      header.palette[i] = {file.data[entry], file.data[entry + 1], file.data[entry + 2]};
    }
  }
  return {};
}

void PutColour(std::uint8_t* to, const Colour& colour) {
  to[0] = colour.blue, to[1] = colour.green, to[2] = colour.red;
}

// An index past the palette shows black.
Colour PaletteColour(const Header& header, unsigned index) {
  return index < header.paletteSize ? header.palette[index] : Colour{};
}

// Expands one stored row to 3 bytes per pixel. `from` must hold the whole row and `to` must have
// room for width pixels.
void DecodeRow(const Header& header, const std::uint8_t* from, std::uint8_t* to) {
  const std::uint32_t bits = header.bitsPerPixel;
  for (std::int64_t x = 0; x < header.width; ++x, to += 3) {
    if (bits <= 8) {
      const std::int64_t bit = x * bits;
      const unsigned byte = from[bit / 8];
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
      // shifted by 8 - 4 - 4 = 0, so its low half is the index.
      const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      PutColour(to, PaletteColour(header, index));
    } else if (bits == 24) {
      // The file already has the raster's order of blue, green, red.
      std::memcpy(to, from + 3 * x, 3);
    } else {
      const std::uint8_t* p = from + x * (bits / 8);
      const std::uint32_t pixel = bits == 16
                                      ? std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8
                                      : std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                            std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
      // Without an alpha mask the pixel is opaque, so the fourth byte of a plain 32-bit pixel does
      // not matter.
      const unsigned alpha = header.alpha.mask != 0 ? header.alpha.Value(pixel) : 255;
      PutOnWhite(to, header.red.Value(pixel), header.green.Value(pixel), header.blue.Value(pixel),
                 alpha);
    }
  }
}

// RLE data: runs of one index, absolute stretches, line ends and jumps; pixels the data never
// reaches keep palette colour 0. Returns false when the data ends before its end marker.
bool DecodeRle(const Header& header, std::span<const std::uint8_t> data, Picture& raster) {
  // The whole raster is painted first, because jumps and early line ends leave pixels that no
  // later step writes.
  const Colour background = PaletteColour(header, 0);
  for (std::int64_t y = 0; y < header.height; ++y) {
    std::uint8_t* row = TopDownRow(raster, header.height - 1 - y);
    for (std::int64_t x = 0; x < header.width; ++x) PutColour(row + 3 * x, background);
  }
  const bool four = header.compression == kRle4;
  std::int64_t x = 0, y = 0;  // y counts from the bottom row, as the data does
  std::size_t at = 0;
  // Pixels outside the picture are dropped but still advance x, so damaged data cannot write past
  // the raster and the cursor stays in step with the data.
  auto put = [&](unsigned index) {
    if (x < header.width && y < header.height) {
      std::uint8_t* row = TopDownRow(raster, header.height - 1 - y);
      PutColour(row + 3 * x, PaletteColour(header, index));
    }
    ++x;
  };
  // Rows the data never reaches keep colour 0, so only the end-of-bitmap marker shows that a
  // file is whole: data that stops before it, even after the last row, was cut short.
  for (;;) {
    // `at` never passes data.size(), because each advance follows a check like this one; the
    // subtraction therefore cannot wrap.
    if (data.size() - at < 2) return false;
    const unsigned count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      // Limits the loop to what is left of the row. With width 10, x = 8 and a count of 5, two
      // pixels are put and x is 10; the line after the loop adds the other 3, giving 13.
      const auto limit = static_cast<unsigned>(
          std::min<std::int64_t>(count, std::max<std::int64_t>(header.width - x, 0)));
      for (unsigned i = 0; i < limit; ++i)
        put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      x += count - limit;
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (data.size() - at < 2) return false;
      // A jump only moves right and up from the current place; it does not return x to the row's
      // start.
      x += data[at], y += data[at + 1];
      at += 2;
    } else {
      // Absolute stretches are padded to an even length. Five RLE4 pixels take (5 + 1) / 2 = 3
      // bytes and so occupy 4; the padding byte is skipped but must be present.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      const std::size_t padded = bytes + bytes % 2;
      if (data.size() - at < padded) return false;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned byte = data[at + (four ? i / 2 : i)];
        put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
      }
      at += padded;
    }
  }
}

}  // namespace

PictureLoad DecodeBmp(std::span<const std::uint8_t> contents, const PictureAdmission& admit) {
  const Bytes file{contents};
  Header header;
  if (const std::string fault = ReadHeader(file, header); !fault.empty()) return Broken(fault);
  // Cannot overflow: both factors are at most 2^31, so the product is at most 2^62.
  const std::int64_t pixels = header.width * header.height;
  if (pixels > kImplausiblePicturePixels) {
    return Broken("impossible bitmap size " + std::to_string(header.width) + " x " +
                  std::to_string(header.height));
  }
  if (std::string refusal = PictureSizeRefusal(header.width, header.height); !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }
  // Must come before subspan, whose behaviour is undefined for an offset past the end. An offset
  // equal to the size passes and gives empty data.
  if (header.dataOffset > contents.size()) return {Picture(), kTruncated};
  const std::span<const std::uint8_t> data = contents.subspan(header.dataOffset);
  const bool rle = header.compression == kRle8 || header.compression == kRle4;
  // Rows are padded to whole 4-byte units. Five pixels of 24 bits are 120 bits: (120 + 31) / 32 =
  // 4 units, so 16 bytes.
  const std::int64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
  // RLE data has no length known in advance, so DecodeRle finds a short file itself.
  if (!rle && static_cast<std::int64_t>(data.size()) < rowBytes * header.height) {
    return {Picture(), kTruncated};
  }

  // Rows are decoded straight into the raster: it is all the decoding holds.
  if (std::string refusal =
          Admit(admit, header.width, header.height, PictureBytes(header.width, header.height));
      !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }
  PictureLoad loaded;
  if (!AllocatePicture(loaded.picture, static_cast<std::int32_t>(header.width),
                       static_cast<std::int32_t>(header.height))) {
    return {Picture(), kNoMemoryForPicture};
  }
  if (rle) {
    // A picture cut short is refused whole; the rows decoded so far are not returned.
    if (!DecodeRle(header, data, loaded.picture)) return {Picture(), kTruncated};
    return loaded;
  }
  for (std::int64_t y = 0; y < header.height; ++y) {
    // The file stores rows bottom-up unless its height is negative.
    const std::int64_t top = header.topDown ? y : header.height - 1 - y;
    DecodeRow(header, data.data() + y * rowBytes, TopDownRow(loaded.picture, top));
  }
  return loaded;
}

}  // namespace kelvaro
