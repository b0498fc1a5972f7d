// The element widths of every codeword the scan cut, line by line, kept for the repair of unread
// cells, with the row each scan line was placed in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "decoder/codeword_matrix.h"

namespace kelvaro {

inline constexpr std::int32_t kSampleLines = 4500;
inline constexpr std::int32_t kSampleBytesPerCodeword = 8;
inline constexpr std::int32_t kSampleBytesPerLine = kMatrixSlots * kSampleBytesPerCodeword;
inline constexpr std::int32_t kCodewordSamplesSize = kSampleLines * kSampleBytesPerLine;

// Entry (line l, column e) starts at byte l·256 + e·8: the eight widths, low 8 bits each. Zero
// when made and never cleared by a pass: an entry a pass does not write keeps what an earlier
// pass stored. Throws std::bad_alloc.
struct SampleBlock {
  std::unique_ptr<std::uint8_t[]> codewordSamples{new std::uint8_t[kCodewordSamplesSize]()};
  std::array<std::uint8_t, kSampleLines> lineRows{};  // the row counter recorded per scan line

  std::span<std::uint8_t, kCodewordSamplesSize> Samples() {
    return std::span<std::uint8_t, kCodewordSamplesSize>(codewordSamples.get(),
                                                         kCodewordSamplesSize);
  }
  std::span<const std::uint8_t, kCodewordSamplesSize> Samples() const {
    return std::span<const std::uint8_t, kCodewordSamplesSize>(codewordSamples.get(),
                                                               kCodewordSamplesSize);
  }
  // Back to all zero, as made: for a reading that must not see an earlier one's widths.
  void ClearSamples() { std::fill_n(codewordSamples.get(), kCodewordSamplesSize, std::uint8_t{0}); }
};

}  // namespace kelvaro
