// Pixel widths of a codeword drawn from the pattern tables, for the reader's tests: the pattern
// of a value in one cluster, each module `moduleWidth` pixels wide.
#pragma once

#include <array>
#include <cstdint>

#include "recognizer/read/codeword_patterns.h"

namespace kelvaro::testing {

using Widths = std::array<std::int32_t, kCodewordElements>;

inline Widths PatternWidths(std::int32_t clusterNumber, std::int32_t value,
                            std::int32_t moduleWidth = 1) {
  const CodewordPattern& pattern = CodewordPatterns[static_cast<std::size_t>(clusterNumber - 1)]
                                                   [static_cast<std::size_t>(value)];
  Widths widths{};
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = pattern[i] * moduleWidth;
  return widths;
}

}  // namespace kelvaro::testing
