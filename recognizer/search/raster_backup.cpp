// The raster backup: eight bytes of black-or-white pixels folded into one byte and back.
#include "recognizer/search/raster_backup.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVARO_BACKUP_AVX2 1
#include <immintrin.h>
#endif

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

#ifdef KELVARO_BACKUP_AVX2
// Thirty-two bytes at a time, as Fold lays them out (bit k of a byte for byte k of its eight):
// the bytes done, fewer than `bytes` less 31 only where one is neither black nor white.
__attribute__((target("avx2"))) std::size_t FoldRowAvx2(const std::uint8_t* row, std::size_t bytes,
                                                        std::uint8_t* out, bool& binary) {
  const __m256i white = _mm256_set1_epi8(-1);
  const __m256i black = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    const __m256i isWhite = _mm256_cmpeq_epi8(v, white);
    if (_mm256_movemask_epi8(_mm256_or_si256(isWhite, _mm256_cmpeq_epi8(v, black))) != -1) {
      binary = false;
      return i;
    }
    const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(isWhite));
    std::memcpy(out + i / 8, &bits, 4);
  }
  return i;
}

__attribute__((target("avx2"))) std::size_t UnfoldRowAvx2(const std::uint8_t* in, std::size_t bytes,
                                                          std::uint8_t* row) {
  // Byte j of 32 takes bit j % 8 of folded byte j / 8; a shuffle stays within its 16-byte lane.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                          2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit = _mm256_set1_epi64x(static_cast<std::int64_t>(0x8040201008040201ULL));
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    std::uint32_t folded = 0;
    std::memcpy(&folded, in + i / 8, 4);
    const __m256i spreadBits =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<std::int32_t>(folded)), spread);
    const __m256i bytesOut = _mm256_cmpeq_epi8(_mm256_and_si256(spreadBits, bit), bit);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), bytesOut);
  }
  return i;
}
#endif

// Folds one row into `out`; false at the first byte that is neither black nor white.
bool FoldRow(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out, bool avx2) {
  std::size_t i = 0;
#ifdef KELVARO_BACKUP_AVX2
  if (avx2) {
    bool binary = true;
    i = FoldRowAvx2(row, bytes, out, binary);
    if (!binary) return false;
  }
#endif
  static_cast<void>(avx2);
  out += i / 8;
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

void UnfoldRow(const std::uint8_t* in, std::size_t bytes, std::uint8_t* row, bool avx2) {
  std::size_t i = 0;
#ifdef KELVARO_BACKUP_AVX2
  if (avx2) i = UnfoldRowAvx2(in, bytes, row);
#endif
  static_cast<void>(avx2);
  in += i / 8;
  for (; i + 8 <= bytes; i += 8) std::memcpy(row + i, &kUnfold[*in++], 8);
  if (i < bytes) std::memcpy(row + i, &kUnfold[*in], bytes - i);
}

bool HasAvx2() {
#ifdef KELVARO_BACKUP_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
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
    const bool avx2 = HasAvx2();
    packed_ = true;
    for (std::int32_t y = 0; y < raster.height && packed_; ++y) {
      meter.Add(raster.width);
      const std::uint8_t* row = raster.pixels + static_cast<std::ptrdiff_t>(y) * raster.stride;
      packed_ = FoldRow(row, bytes, bits_.data() + static_cast<std::size_t>(y) * folded, avx2);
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
  const bool avx2 = HasAvx2();
  for (std::int32_t y = 0; y < raster.height; ++y) {
    UnfoldRow(bits_.data() + static_cast<std::size_t>(y) * folded, bytes,
              raster.pixels + static_cast<std::ptrdiff_t>(y) * raster.stride, avx2);
  }
}

}  // namespace kelvaro
