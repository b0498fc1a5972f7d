// Codeword classification: normalisation to modules, then an exact look-up in a hashed index
// of the cluster's table (or, for reference, a scan of the table itself).
#include "recognizer/read/classify_codeword.h"

#include <array>

namespace kelvaro {

namespace {

constexpr std::int32_t kIndexBits = 11;
constexpr std::uint32_t kIndexSlots = 1u << kIndexBits;  // over twice the 929 patterns
constexpr std::uint32_t kIndexMask = kIndexSlots - 1;

// After normalisation every count is 1..10, so four bits each keep the key one-to-one.
std::uint32_t PatternKey(const CodewordPattern& modules) {
  std::uint32_t key = 0;
  for (const std::uint8_t m : modules) key = (key << 4) | (m & 0xFu);
  return key;
}

std::uint32_t KeySlot(std::uint32_t key) {
  return (key * 2654435761u) >> (32 - kIndexBits);
}

struct IndexSlot {
  std::uint32_t key = 0;
  std::int32_t value = -1;  // -1 marks a free slot
};
using ClusterIndex = std::array<IndexSlot, kIndexSlots>;

// Open addressing with linear probing; the table is never full, so every probe sequence reaches
// a free slot. The patterns of a table are distinct, so a key has at most one value.
std::array<ClusterIndex, kClusterCount> BuildIndex() {
  std::array<ClusterIndex, kClusterCount> index{};
  for (std::size_t c = 0; c < CodewordPatterns.size(); ++c) {
    for (std::size_t v = 0; v < CodewordPatterns[c].size(); ++v) {
      const std::uint32_t key = PatternKey(CodewordPatterns[c][v]);
      std::uint32_t slot = KeySlot(key);
      while (index[c][slot].value >= 0) slot = (slot + 1) & kIndexMask;
      index[c][slot] = {key, static_cast<std::int32_t>(v)};
    }
  }
  return index;
}

std::int32_t LookUpPattern(std::int32_t clusterNumber, const CodewordPattern& modules) {
  static const std::array<ClusterIndex, kClusterCount> index = BuildIndex();
  const ClusterIndex& cluster = index[static_cast<std::size_t>(clusterNumber - 1)];
  const std::uint32_t key = PatternKey(modules);
  for (std::uint32_t slot = KeySlot(key); cluster[slot].value >= 0;
       slot = (slot + 1) & kIndexMask) {
    if (cluster[slot].key == key) return cluster[slot].value;
  }
  return -1;
}

std::int32_t ScanPatterns(std::int32_t clusterNumber, const CodewordPattern& modules) {
  const CodewordPatternTable& table = CodewordPatterns[static_cast<std::size_t>(clusterNumber - 1)];
  for (std::size_t v = 0; v < table.size(); ++v) {
    std::size_t i = 0;
    while (i < modules.size() && table[v][i] == modules[i]) ++i;
    if (i == modules.size()) return static_cast<std::int32_t>(v);
  }
  return -1;
}

template <typename LookUp>
std::int32_t Classify(std::int32_t clusterNumber, CodewordWidths widths, LookUp lookUp) {
  if (clusterNumber < 1 || clusterNumber > kClusterCount) return -2;
  CodewordPattern modules{};
  if (!NormalizeCodewordWidths(widths, modules)) return -1;
  return lookUp(clusterNumber, modules);
}

}  // namespace

bool NormalizeCodewordWidths(CodewordWidths widths, CodewordPattern& modules) {
  std::int64_t sum = 0;
  for (const std::int32_t w : widths) {
    if (w < 0) return false;
    sum += w;
  }
  if (sum <= 0) return false;

  std::array<float, kCodewordElements> ideal{};
  std::array<std::int32_t, kCodewordElements> counts{};
  std::int32_t total = 0;
  // Below 2^31 the double quotient gives the integer one too, without a second division: a
  // quotient of at most 17 that is not whole lies at least 1 / sum from every integer, far more
  // than the double's rounding error (17 · 2^-53), so the truncations agree.
  const bool narrow = sum < (std::int64_t{1} << 31);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::int64_t scaled = static_cast<std::int64_t>(widths[i]) * kCodewordModules;
    const double quotient = static_cast<double>(scaled) / static_cast<double>(sum);
    ideal[i] = static_cast<float>(quotient);
    counts[i] =
        narrow ? static_cast<std::int32_t>(quotient) : static_cast<std::int32_t>(scaled / sum);
    if (counts[i] == 0) counts[i] = 1;
    total += counts[i];
  }
  if (total > kCodewordModules) return false;

  // The shortfall is the float ideal width minus the integer count, worked out once: it and one
  // more taken off it are exact in double wherever it can be chosen (an ideal of 2^-25 to 17 less
  // a count of at most 17; a smaller ideal has count 1 and stays negative).
  std::array<double, kCodewordElements> shortfalls{};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    shortfalls[i] = static_cast<double>(ideal[i]) - counts[i];
  }
  while (total < kCodewordModules) {
    std::size_t best = widths.size();
    double bestShortfall = 0.0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (shortfalls[i] > bestShortfall) {
        best = i;
        bestShortfall = shortfalls[i];
      }
    }
    if (best == widths.size()) return false;  // nothing falls short: no 17-module pattern
    ++counts[best];
    shortfalls[best] -= 1.0;
    ++total;
  }
  for (std::size_t i = 0; i < widths.size(); ++i) {
    modules[i] = static_cast<std::uint8_t>(counts[i]);
  }
  return true;
}

std::int32_t ClassifyCodeword(std::int32_t clusterNumber, CodewordWidths widths) {
  return Classify(clusterNumber, widths, LookUpPattern);
}

std::int32_t ClassifyModules(std::int32_t clusterNumber, const CodewordPattern& modules) {
  if (clusterNumber < 1 || clusterNumber > kClusterCount) return -2;
  return LookUpPattern(clusterNumber, modules);
}

std::int32_t ClassifyCodewordByScan(std::int32_t clusterNumber, CodewordWidths widths) {
  return Classify(clusterNumber, widths, ScanPatterns);
}

}  // namespace kelvaro
