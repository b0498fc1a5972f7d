// Exact grey values in 64-bit fixed point: the in-place threshold sweep and the grey rows, each
// with its vector path.
#include "recognizer/image/binarize.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "recognizer/image/channel_vectors.h"

namespace kelvaro {

namespace {

constexpr double kBlueWeight = 0.222;
constexpr double kGreenWeight = 0.707;
constexpr double kRedWeight = 0.071;

// Every weight is a multiple of 2^-56 (the smallest, 0.071, has exponent -4), so scaling by 2^56
// turns each into an exact integer, and a weighted sum of bytes stays below 255 · 2^56 < 2^64.
constexpr int kFractionBits = 56;
constexpr double kScale = 72057594037927936.0;  // 2^56

constexpr std::uint64_t ToFixed(double weight) {
  return static_cast<std::uint64_t>(weight * kScale);
}

constexpr std::uint64_t kBlueFixed = ToFixed(kBlueWeight);
constexpr std::uint64_t kGreenFixed = ToFixed(kGreenWeight);
constexpr std::uint64_t kRedFixed = ToFixed(kRedWeight);

static_assert(static_cast<double>(kBlueFixed) == kBlueWeight * kScale);
static_assert(static_cast<double>(kGreenFixed) == kGreenWeight * kScale);
static_assert(static_cast<double>(kRedFixed) == kRedWeight * kScale);
static_assert(kBlueFixed + kGreenFixed + kRedFixed < (std::uint64_t{1} << kFractionBits),
              "the weights must sum below 1 for 255 · sum to fit in 64 bits");

using ChannelTable = std::array<std::uint64_t, 256>;

constexpr ChannelTable MakeTable(std::uint64_t fixedWeight) {
  ChannelTable table{};
  for (std::size_t v = 0; v < table.size(); ++v) table[v] = fixedWeight * v;
  return table;
}

constexpr ChannelTable kBlueTable = MakeTable(kBlueFixed);
constexpr ChannelTable kGreenTable = MakeTable(kGreenFixed);
constexpr ChannelTable kRedTable = MakeTable(kRedFixed);

std::uint64_t FixedGrey(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  return kBlueTable[blue] + kGreenTable[green] + kRedTable[red];
}

// The vector sweep compares in 32 bits. Each weight is 222, 707 or 71 thousandths plus a tiny
// remainder; with n = 222·b + 707·g + 71·r and d the remainders' sum in units of 2^-53 / 1000,
// the exact sum · 1000 · 2^53 is n · 2^53 + d, and |d| < 2^53. So the sum reaches the integer T
// exactly when n > 1000·T, or n = 1000·T and d ≥ 0: when 2n + [d ≥ 0] > 2000·T.
constexpr std::int64_t kBlueThousandths = 222;
constexpr std::int64_t kGreenThousandths = 707;
constexpr std::int64_t kRedThousandths = 71;

constexpr std::int64_t Remainder(std::uint64_t fixedWeight, std::int64_t thousandths) {
  // (weight - thousandths/1000) · 1000 · 2^53, with weight = fixedWeight / 2^56.
  return 125 * static_cast<std::int64_t>(fixedWeight) - (thousandths << 53);
}

constexpr std::int64_t kBlueRemainder = Remainder(kBlueFixed, kBlueThousandths);
constexpr std::int64_t kGreenRemainder = Remainder(kGreenFixed, kGreenThousandths);
constexpr std::int64_t kRedRemainder = Remainder(kRedFixed, kRedThousandths);

constexpr bool Small(std::int64_t v) {
  return v > -(1 << 12) && v < (1 << 12);
}
static_assert(Small(kBlueRemainder) && Small(kGreenRemainder) && Small(kRedRemainder),
              "thousandths far from the weights would let d leave 16-bit factors");

void BinarizeRowScalar(std::uint8_t* row, std::size_t first, std::size_t width,
                       std::uint64_t lightFrom, bool anyLight) {
  for (std::size_t x = first; x < width; ++x) {
    std::uint8_t* p = row + 3 * x;
    const bool light = anyLight && FixedGrey(p[0], p[1], p[2]) >= lightFrom;
    const auto value = static_cast<std::uint8_t>(light ? 255 : 0);
    p[0] = value;
    p[1] = value;
    p[2] = value;
  }
}

#ifdef KELVARO_CHANNEL_VECTORS
#define KELVARO_BINARIZE_AVX2 1

using avx2::BothLanes;
using avx2::ByteMask;

// Spreads 16 per-pixel bytes over the three channel bytes of output chunk `chunk`.
constexpr ByteMask SpreadMask(std::size_t chunk) {
  ByteMask mask{};
  for (std::size_t j = 0; j < 16; ++j) mask[j] = static_cast<std::uint8_t>((16 * chunk + j) / 3);
  return mask;
}

constexpr std::array<ByteMask, 3> kSpreadMasks{SpreadMask(0), SpreadMask(1), SpreadMask(2)};

// Pairs of 16-bit factors for _mm256_madd_epi16: (blue, green) and (red, 0).
__attribute__((target("avx2"))) __m256i FactorPair(std::int64_t a, std::int64_t b) {
  return _mm256_set1_epi32(
      static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16) |
                                static_cast<std::uint16_t>(a)));
}

// The gather and spread masks in both 128-bit lanes, and the factor pairs of the exact key.
struct Avx2Constants {
  avx2::ChannelGather gather;
  __m256i spread[3];
  __m256i nBlueGreen, nRed, dBlueGreen, dRed;
};

__attribute__((target("avx2"))) Avx2Constants MakeAvx2Constants() {
  Avx2Constants k;
  k.gather = avx2::MakeChannelGather();
  for (std::size_t q = 0; q < 3; ++q) k.spread[q] = BothLanes(kSpreadMasks[q]);
  k.nBlueGreen = FactorPair(2 * kBlueThousandths, 2 * kGreenThousandths);
  k.nRed = FactorPair(2 * kRedThousandths, 0);
  k.dBlueGreen = FactorPair(kBlueRemainder, kGreenRemainder);
  k.dRed = FactorPair(kRedRemainder, 0);
  return k;
}

// The key 2n + [d ≥ 0] - 1 of each pixel, in 32 bits: key[i] holds pixels 4i to 4i + 3 of each
// lane. The exact sum reaches the integer T exactly when the key is at least 2000·T.
__attribute__((target("avx2"))) inline void ExactKeys(const __m256i channel[3],
                                                      const Avx2Constants& k, __m256i key[4]) {
  const __m256i zero = _mm256_setzero_si256();
  for (std::size_t half = 0; half < 2; ++half) {
    const __m256i blue =
        half == 0 ? _mm256_unpacklo_epi8(channel[0], zero) : _mm256_unpackhi_epi8(channel[0], zero);
    const __m256i green =
        half == 0 ? _mm256_unpacklo_epi8(channel[1], zero) : _mm256_unpackhi_epi8(channel[1], zero);
    const __m256i red =
        half == 0 ? _mm256_unpacklo_epi8(channel[2], zero) : _mm256_unpackhi_epi8(channel[2], zero);
    for (std::size_t quarter = 0; quarter < 2; ++quarter) {
      const __m256i blueGreen =
          quarter == 0 ? _mm256_unpacklo_epi16(blue, green) : _mm256_unpackhi_epi16(blue, green);
      const __m256i redZero =
          quarter == 0 ? _mm256_unpacklo_epi16(red, zero) : _mm256_unpackhi_epi16(red, zero);
      const __m256i twiceN = _mm256_add_epi32(_mm256_madd_epi16(blueGreen, k.nBlueGreen),
                                              _mm256_madd_epi16(redZero, k.nRed));
      const __m256i d = _mm256_add_epi32(_mm256_madd_epi16(blueGreen, k.dBlueGreen),
                                         _mm256_madd_epi16(redZero, k.dRed));
      // 2n + [d ≥ 0] - 1 = 2n + (d >> 31).
      key[2 * half + quarter] = _mm256_add_epi32(twiceN, _mm256_srai_epi32(d, 31));
    }
  }
}

// Bit j of word k is set where byte 32k + j of 32 pixels must equal the next one for them all to
// be grey: the blue and the green byte of each pixel.
constexpr std::uint32_t GreyPairs(std::size_t word) {
  std::uint32_t bits = 0;
  for (std::size_t j = 0; j < 32; ++j) {
    if ((32 * word + j) % 3 != 2) bits |= std::uint32_t{1} << j;
  }
  return bits;
}

constexpr std::array<std::uint32_t, 3> kGreyPairs{GreyPairs(0), GreyPairs(1), GreyPairs(2)};

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Bit j set where byte j of `p` equals byte j + 1.
__attribute__((target("avx2"))) inline std::uint32_t SameAsNext(const std::uint8_t* p,
                                                                __m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, Load32(p + 1))));
}

// 255 in each byte of at least `from`, 0 elsewhere; all 0 when `noneLight`.
__attribute__((target("avx2"))) inline __m256i LightBytes(__m256i bytes, __m256i from,
                                                          bool noneLight) {
  return noneLight ? _mm256_setzero_si256()
                   : _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, from), bytes);
}

// When the 32 pixels at p are all grey (blue = green = red) and the byte after them can be read,
// converts them by comparing each byte with `from` (the least grey byte lighter than the
// threshold, unless `noneLight`): a grey pixel's value depends on that byte alone, and rises with
// it.
__attribute__((target("avx2"))) inline bool BinarizeGreyBlock(std::uint8_t* p, __m256i from,
                                                              bool noneLight) {
  const __m256i b0 = Load32(p), b1 = Load32(p + 32), b2 = Load32(p + 64);
  const std::uint32_t missing = (~SameAsNext(p, b0) & kGreyPairs[0]) |
                                (~SameAsNext(p + 32, b1) & kGreyPairs[1]) |
                                (~SameAsNext(p + 64, b2) & kGreyPairs[2]);
  if (missing != 0) return false;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), LightBytes(b0, from, noneLight));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), LightBytes(b1, from, noneLight));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), LightBytes(b2, from, noneLight));
  return true;
}

// 32 pixels a step; returns how many pixels it converted.
__attribute__((target("avx2"))) std::size_t BinarizeRowAvx2(std::uint8_t* row, std::size_t width,
                                                            std::int32_t keyAbove,
                                                            std::int32_t greyLightFrom) {
  const Avx2Constants k = MakeAvx2Constants();
  const __m256i limit = _mm256_set1_epi32(keyAbove - 1);
  const __m256i greyFrom = _mm256_set1_epi8(static_cast<char>(std::min(greyLightFrom, 255)));
  const bool noGreyLight = greyLightFrom > 255;
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    std::uint8_t* p = row + 3 * x;
    // The grey test reads the first byte of the pixel after the block.
    if (x + 32 < width && BinarizeGreyBlock(p, greyFrom, noGreyLight)) continue;
    __m256i channel[3];
    avx2::LoadChannels(p, k.gather, channel);
    __m256i key[4];
    ExactKeys(channel, k, key);
    __m256i light[4];
    for (std::size_t i = 0; i < 4; ++i) light[i] = _mm256_cmpgt_epi32(key[i], limit);
    const __m256i mask = _mm256_packs_epi16(_mm256_packs_epi32(light[0], light[1]),
                                            _mm256_packs_epi32(light[2], light[3]));
    for (std::size_t q = 0; q < 3; ++q) {
      const __m256i out = _mm256_shuffle_epi8(mask, k.spread[q]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * q), _mm256_castsi256_si128(out));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48 + 16 * q),
                       _mm256_extracti128_si256(out, 1));
    }
  }
  return x;
}

// The grey value of 32 pixels a step; returns how many pixels it did.
__attribute__((target("avx2"))) std::size_t GreyRowAvx2(const std::uint8_t* row, std::size_t width,
                                                        std::uint8_t* grey) {
  const Avx2Constants k = MakeAvx2Constants();
  // key / 2000 = (key >> 4) / 125, and for key >> 4 below 2^15 the quotient by 125 is exactly
  // (v · 33555) >> 22: the error 33555 · 125 - 2^22 = 71 stays below 2^22 / 2^15.
  const __m256i reciprocal = _mm256_set1_epi32(33555);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i channel[3];
    avx2::LoadChannels(row + 3 * x, k.gather, channel);
    __m256i key[4];
    ExactKeys(channel, k, key);
    __m256i value[4];
    for (std::size_t i = 0; i < 4; ++i) {
      value[i] =
          _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(key[i], 4), reciprocal), 22);
    }
    const __m256i values = _mm256_packus_epi16(_mm256_packs_epi32(value[0], value[1]),
                                               _mm256_packs_epi32(value[2], value[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + x), values);
  }
  return x;
}
#endif

}  // namespace

std::int32_t GreyValue(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  return static_cast<std::int32_t>(FixedGrey(blue, green, red) >> kFractionBits);
}

RunSource Binarize(const RasterView& image, GreyPlane& grey, std::uint8_t threshold,
                   StopMeter& stop) {
  const RunSource binary = RunSourceOf(image, grey, threshold);
  // A grey plane is thresholded by its readers; the raster stays as it is.
  if (grey.values != nullptr) return binary;
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return binary;
  // g > threshold  ⇔  exact sum ≥ threshold + 1; no grey value reaches 255, so 255 keeps all dark.
  const std::int32_t bound = threshold + 1;
  const bool anyLight = bound < 256;
  const std::uint64_t lightFrom = anyLight ? std::uint64_t(bound) << kFractionBits : 0;
  const auto width = static_cast<std::size_t>(image.width);
#ifdef KELVARO_BINARIZE_AVX2
  const bool useAvx2 = __builtin_cpu_supports("avx2");
  // The least byte v whose grey pixel v, v, v is light.
  std::int32_t greyLightFrom = 0;
  while (greyLightFrom < 256 &&
         !(anyLight && FixedGrey(static_cast<std::uint8_t>(greyLightFrom),
                                 static_cast<std::uint8_t>(greyLightFrom),
                                 static_cast<std::uint8_t>(greyLightFrom)) >= lightFrom)) {
    ++greyLightFrom;
  }
#endif
  // Pieces of rows between the stop's polls, so that a row millions of pixels long polls too.
  const std::size_t piece = static_cast<std::size_t>(StopMeter::kPollWork);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride;
    for (std::size_t from = 0; from < width; from += piece) {
      std::uint8_t* part = row + 3 * from;
      const std::size_t length = std::min(piece, width - from);
      std::size_t done = 0;
#ifdef KELVARO_BINARIZE_AVX2
      // The key 2n + [d ≥ 0] of 255 · 2 · 1000 + 1 stays below 2000 · 256: threshold 255 is safe.
      if (useAvx2) done = BinarizeRowAvx2(part, length, 2000 * bound, greyLightFrom);
#endif
      BinarizeRowScalar(part, done, length, lightFrom, anyLight);
      stop.Add(static_cast<std::int64_t>(length));
    }
  }
  return binary;
}

void GreyRow(const std::uint8_t* row, std::size_t width, std::uint8_t* grey) {
  std::size_t x = 0;
#ifdef KELVARO_BINARIZE_AVX2
  if (__builtin_cpu_supports("avx2")) x = GreyRowAvx2(row, width, grey);
#endif
  for (; x < width; ++x) {
    const std::uint8_t* p = row + 3 * x;
    grey[x] = static_cast<std::uint8_t>(GreyValue(p[0], p[1], p[2]));
  }
}

}  // namespace kelvaro
