// Splitting runs of 32 blue-green-red pixels into one vector per channel (AVX2), shared by the
// sweeps that weigh or compare the channels of whole rows.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVARO_CHANNEL_VECTORS 1

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvaro::avx2 {

using ByteMask = std::array<std::uint8_t, 16>;
inline constexpr std::uint8_t kZeroLane = 0x80;

// Gathers channel `channel` of 16 pixels from the 16-byte chunk `chunk` of their 48 bytes.
constexpr ByteMask ChannelMask(std::size_t channel, std::size_t chunk) {
  ByteMask mask{};
  for (std::size_t pixel = 0; pixel < 16; ++pixel) {
    const std::size_t source = 3 * pixel + channel;
    mask[pixel] = source / 16 == chunk ? static_cast<std::uint8_t>(source % 16) : kZeroLane;
  }
  return mask;
}

inline constexpr std::array<std::array<ByteMask, 3>, 3> kChannelMasks{{
    {ChannelMask(0, 0), ChannelMask(0, 1), ChannelMask(0, 2)},
    {ChannelMask(1, 0), ChannelMask(1, 1), ChannelMask(1, 2)},
    {ChannelMask(2, 0), ChannelMask(2, 1), ChannelMask(2, 2)},
}};

__attribute__((target("avx2"))) inline __m256i BothLanes(const ByteMask& mask) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

// The channel masks in both 128-bit lanes.
struct ChannelGather {
  __m256i mask[3][3];
};

__attribute__((target("avx2"))) inline ChannelGather MakeChannelGather() {
  ChannelGather gather;
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t q = 0; q < 3; ++q) gather.mask[c][q] = BothLanes(kChannelMasks[c][q]);
  }
  return gather;
}

// The three channels of the 32 pixels at p, one byte a pixel: pixels 0–15 in the low lane,
// 16–31 in the high one.
__attribute__((target("avx2"))) inline void LoadChannels(const std::uint8_t* p,
                                                         const ChannelGather& gather,
                                                         __m256i channel[3]) {
  __m256i chunk[3];
  for (std::size_t q = 0; q < 3; ++q) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * q));
    chunk[q] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  for (std::size_t c = 0; c < 3; ++c) {
    channel[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(chunk[0], gather.mask[c][0]),
                                                 _mm256_shuffle_epi8(chunk[1], gather.mask[c][1])),
                                 _mm256_shuffle_epi8(chunk[2], gather.mask[c][2]));
  }
}

// Stores eight 32-bit values of 0–255 as eight bytes at out (packing works within each lane: the
// low lane gives bytes 0–3, the high one 4–7).
__attribute__((target("avx2"))) inline void StoreEightBytes(__m256i values, std::uint8_t* out) {
  const __m256i words = _mm256_packus_epi32(values, values);
  const __m256i packed = _mm256_packus_epi16(words, words);
  const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(packed)));
  const auto high =
      static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1)));
  std::memcpy(out, &low, sizeof low);
  std::memcpy(out + 4, &high, sizeof high);
}

}  // namespace kelvaro::avx2

#endif
