// Exact grey values in 64-bit fixed point and the in-place threshold sweep.
#include "recognizer/locate/binarize.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace

std::int32_t GreyValue(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  return static_cast<std::int32_t>(FixedGrey(blue, green, red) >> kFractionBits);
}

void Binarize(PDF417& object) {
  const ImageBuffer& image = object.image;
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return;
  // g > threshold  ⇔  exact sum ≥ threshold + 1; no grey value reaches 255, so 255 keeps all dark.
  const bool anyLight = object.threshold < 255;
  const std::uint64_t lightFrom = std::uint64_t{object.threshold + 1u} << kFractionBits;
  const auto width = static_cast<std::size_t>(image.width);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* p = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride;
    for (std::size_t x = 0; x < width; ++x, p += 3) {
      const bool light = anyLight && FixedGrey(p[0], p[1], p[2]) >= lightFrom;
      const auto value = static_cast<std::uint8_t>(light ? 255 : 0);
      p[0] = value;
      p[1] = value;
      p[2] = value;
    }
  }
}

}  // namespace kelvaro
