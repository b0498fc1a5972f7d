// Runs read 32 pixels at a time: one compare gives a block's colours as bits, and the runs are
// cut from the bits, for the row scans and the segment walks alike.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "recognizer/image/channel_vectors.h"
#include "recognizer/locate/runs.h"

#ifdef KELVARO_CHANNEL_VECTORS
#define KELVARO_RUN_BLOCKS 1

namespace kelvaro::run_blocks {

inline constexpr std::int64_t kBlockPixels = 32;

// Reverses the 32 bytes of `v`.
__attribute__((target("avx2"))) inline __m256i ReversedBytes(__m256i v) {
  const __m256i withinLanes =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10,
                       9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, withinLanes), 0x4E);
}

// The first bytes of 32 three-byte pixels: chunk q of the 48 bytes of each 16 pixels through
// mask q, in both lanes.
struct FirstBytes {
  __m256i mask[3];
};

__attribute__((target("avx2"))) inline FirstBytes MakeFirstBytes() {
  FirstBytes gather;
  for (std::size_t q = 0; q < 3; ++q) gather.mask[q] = avx2::BothLanes(avx2::kChannelMasks[0][q]);
  return gather;
}

// Bit i is set when the pixel i steps from `pixel` is dark (its first byte at most `limit`),
// stepping forward or back one pixel of one byte (grey plane) or three (raster). The 32 pixels
// must lie in the row.
template <bool kGrey, bool kForward>
__attribute__((target("avx2"))) inline std::uint32_t DarkBits(const std::uint8_t* pixel,
                                                              const FirstBytes& gather,
                                                              __m256i limit) {
  constexpr std::ptrdiff_t kStep = kGrey ? 1 : 3;
  const std::uint8_t* const first = kForward ? pixel : pixel - 31 * kStep;
  __m256i bytes;
  if constexpr (kGrey) {
    bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  } else {
    __m256i chunk[3];
    for (std::size_t q = 0; q < 3; ++q) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * q));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 48 + 16 * q));
      chunk[q] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1),
                                     gather.mask[q]);
    }
    bytes = _mm256_or_si256(_mm256_or_si256(chunk[0], chunk[1]), chunk[2]);
  }
  if constexpr (!kForward) bytes = ReversedBytes(bytes);
  const __m256i dark = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, limit), bytes);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(dark));
}

// Adds the 32 pixels whose colours `dark` holds to `runs`, as adding them one by one would.
// Returns how many it took: all 32, or fewer when a pixel started the table's last run (that
// pixel not counted). The loop goes from one change of colour to the next, so its only chain
// from one run to the next is clearing the lowest bit.
inline std::int64_t TakeBlockRuns(RunTableBuilder& runs, std::uint32_t dark) {
  // Bit i is set where pixel i differs from the one before it (the run in progress, for pixel 0).
  std::uint32_t changes = dark ^ ((dark << 1) | runs.Dark());
  std::int64_t from = 0;  // the block's first pixel not yet counted
  while (changes != 0) {
    const std::int64_t at = std::countr_zero(changes);
    changes &= changes - 1;
    runs.Extend(static_cast<std::int32_t>(at - from));
    if (!runs.Add(static_cast<std::uint8_t>(dark >> at & 1))) return at;
    from = at + 1;
  }
  runs.Extend(static_cast<std::int32_t>(kBlockPixels - from));
  return kBlockPixels;
}

// The whole blocks of the `count` pixels from `pixel` (one pixel apart, forward or back) into
// `runs`; returns how many pixels it took, and clears `more` when the table filled.
template <bool kGrey, bool kForward>
__attribute__((target("avx2"))) std::int64_t TakeBlocks(RunTableBuilder& runs,
                                                        const std::uint8_t* pixel,
                                                        std::int64_t count, std::uint8_t lightAbove,
                                                        bool& more) {
  constexpr std::ptrdiff_t kAdvance = (kForward ? 1 : -1) * (kGrey ? 1 : 3);
  const FirstBytes gather = MakeFirstBytes();
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(lightAbove));
  std::int64_t taken = 0;
  while (count - taken >= kBlockPixels) {
    const std::int64_t used = TakeBlockRuns(runs, DarkBits<kGrey, kForward>(pixel, gather, limit));
    taken += used;
    pixel += used * kAdvance;
    if (used < kBlockPixels) {
      more = false;
      break;
    }
  }
  return taken;
}

}  // namespace kelvaro::run_blocks

#endif
