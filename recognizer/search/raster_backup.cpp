// The raster backup: eight bytes of black-or-white pixels folded into one byte and back.
#include "recognizer/search/raster_backup.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kelvaro {

namespace {

constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
// Gathers the low bit of every byte into the top byte: no two products share a bit, so nothing
// carries.
constexpr std::uint64_t kGather = 0x0102040810204080ULL;

// Each byte 0x00 or 0xFF as its bit of a byte; false when some byte is neither.
constexpr bool Fold(std::uint64_t bytes, std::uint8_t& folded) {
  const std::uint64_t lows = (bytes >> 7) & kLowBits;
  if (bytes != (lows << 8) - lows) return false;
  folded = static_cast<std::uint8_t>((lows * kGather) >> 56);
  return true;
}

constexpr std::array<std::uint64_t, 256> MakeUnfold() {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t m = 0; m < table.size(); ++m) {
    for (std::size_t k = 0; k < 8; ++k) {
      if (((m >> k) & 1U) != 0) table[m] |= std::uint64_t{0xFF} << (8 * k);
    }
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kUnfold = MakeUnfold();

constexpr bool FoldsBack() {
  for (std::size_t m = 0; m < kUnfold.size(); ++m) {
    std::uint8_t folded = 0;
    if (!Fold(kUnfold[m], folded) || folded != m) return false;
  }
  return true;
}
static_assert(FoldsBack());

std::size_t FoldedRowBytes(const ImageBuffer& raster) {
  return (3 * static_cast<std::size_t>(raster.width) + 7) / 8;
}

// Folds one row into `out`; false at the first byte that is neither black nor white.
bool FoldRow(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t v = 0;
    std::memcpy(&v, row + i, 8);
    if (!Fold(v, *out++)) return false;
  }
  if (i < bytes) {
    std::uint64_t v = 0;  // the missing bytes fold as black and are never written back
    std::memcpy(&v, row + i, bytes - i);
    if (!Fold(v, *out)) return false;
  }
  return true;
}

void UnfoldRow(const std::uint8_t* in, std::size_t bytes, std::uint8_t* row) {
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) std::memcpy(row + i, &kUnfold[*in++], 8);
  if (i < bytes) std::memcpy(row + i, &kUnfold[*in], bytes - i);
}

}  // namespace

void RasterBackup::Save(const ImageBuffer& raster, const ReadStop* stop) {
  packed_ = false;
  ReleaseImageBuffer(copy_);
  if (raster.owned == 1 && raster.pixels != nullptr && raster.width > 0 && raster.height > 0 &&
      raster.stride / 3 >= raster.width) {
    const std::size_t folded = FoldedRowBytes(raster);
    const auto bytes = 3 * static_cast<std::size_t>(raster.width);
    bits_.resize(folded * static_cast<std::size_t>(raster.height));
    StopMeter meter(stop);
    packed_ = true;
    for (std::int32_t y = 0; y < raster.height && packed_; ++y) {
      meter.Add(raster.width);
      const std::uint8_t* row = raster.pixels + static_cast<std::ptrdiff_t>(y) * raster.stride;
      packed_ = FoldRow(row, bytes, bits_.data() + static_cast<std::size_t>(y) * folded);
    }
    if (packed_) return;
  }
  bits_.clear();
  bits_.shrink_to_fit();
  CopyImageBuffer(raster, copy_, stop);
}

void RasterBackup::Restore(ImageBuffer& raster) {
  if (!packed_) {
    ReleaseImageBuffer(raster);
    std::swap(raster, copy_);
    return;
  }
  const std::size_t folded = FoldedRowBytes(raster);
  const auto bytes = 3 * static_cast<std::size_t>(raster.width);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    UnfoldRow(bits_.data() + static_cast<std::size_t>(y) * folded, bytes,
              raster.pixels + static_cast<std::ptrdiff_t>(y) * raster.stride);
  }
}

}  // namespace kelvaro
