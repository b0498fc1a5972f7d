// The three constant tables of PDF417 codeword patterns, one per cluster, in codeword-value order.
// Cluster number 1 selects the table of cluster 0, 2 that of cluster 3, 3 that of cluster 6.
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro {

inline constexpr std::int32_t kClusterCount = 3;
inline constexpr std::int32_t kCodewordValueCount = 929;
inline constexpr std::int32_t kCodewordElements = 8;
inline constexpr std::int32_t kCodewordModules = 17;

// Widths in modules of bar, space, bar, space, bar, space, bar, space.
using CodewordPattern = std::array<std::uint8_t, kCodewordElements>;
using CodewordPatternTable = std::array<CodewordPattern, kCodewordValueCount>;
using CodewordPatternTables = std::array<CodewordPatternTable, kClusterCount>;

extern const CodewordPatternTables CodewordPatterns;

}  // namespace kelvaro
