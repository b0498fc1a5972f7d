// The block is drawn once, module by module, then copied over the picture: the codewords come
// from each row's own cluster so that a row reads as codewords but the block never decodes.
#include "tests/support/fake_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "recognizer/image/image_buffer.h"
#include "recognizer/read/codeword_patterns.h"

namespace kelvaro::testing {

namespace {

constexpr std::array<std::uint8_t, 8> kStartPattern{8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<std::uint8_t, 9> kStopPattern{7, 1, 1, 3, 1, 1, 1, 2, 1};

// Appends the elements' modules, bar first, to a row of module values (1 = dark).
template <std::size_t N>
void AppendElements(const std::array<std::uint8_t, N>& widths, std::vector<std::uint8_t>& row) {
  for (std::size_t i = 0; i < N; ++i) row.insert(row.end(), widths[i], i % 2 == 0 ? 1 : 0);
}

}  // namespace

Raster FakeRowsPicture(const FakeRowsLayout& layout) {
  std::mt19937 random(layout.seed);
  std::uniform_int_distribution<std::int32_t> value(0, kCodewordValueCount - 1);
  std::vector<std::vector<std::uint8_t>> moduleRows;
  for (std::int32_t r = 0; r < layout.rows; ++r) {
    const auto& table = CodewordPatterns[static_cast<std::size_t>(r % kClusterCount)];
    std::vector<std::uint8_t> modules;
    AppendElements(kStartPattern, modules);
    // The two row indicators and the data columns alike: random values of the row's cluster.
    for (std::int32_t c = 0; c < layout.dataColumns + 2; ++c) {
      AppendElements(table[static_cast<std::size_t>(value(random))], modules);
    }
    AppendElements(kStopPattern, modules);
    moduleRows.push_back(std::move(modules));
  }
  const auto blockWidth =
      static_cast<std::int32_t>(moduleRows.front().size()) * layout.moduleWidth +
      2 * layout.quietZone;
  const std::int32_t blockHeight = layout.rows * layout.rowHeight + 2 * layout.quietZone;

  Raster picture;
  picture.width = std::max(layout.width, 0);
  picture.height = std::max(layout.height, 0);
  picture.stride = static_cast<std::int32_t>(StrideForWidth(picture.width));
  picture.pixels.assign(
      static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(picture.height), 255);
  // Row y of the picture from the top: the module row it crosses within its block, if any.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(picture.stride), 255);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    const std::int32_t inBlock = y % blockHeight - layout.quietZone;
    std::fill(line.begin(), line.end(), std::uint8_t{255});
    if (inBlock >= 0 && inBlock < layout.rows * layout.rowHeight) {
      const auto& modules = moduleRows[static_cast<std::size_t>(inBlock / layout.rowHeight)];
      for (std::int32_t x = 0; x < picture.width; ++x) {
        const std::int32_t along = x % blockWidth - layout.quietZone;
        if (along < 0 || along >= blockWidth - 2 * layout.quietZone) continue;
        if (modules[static_cast<std::size_t>(along / layout.moduleWidth)] == 0) continue;
        std::memset(line.data() + 3 * static_cast<std::size_t>(x), 0, 3);
      }
    }
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(picture.height - 1 - y) *
                                            static_cast<std::size_t>(picture.stride),
                line.data(), line.size());
  }
  return picture;
}

}  // namespace kelvaro::testing
