// The codewords one reading placed: rows of slots (left row indicator, the data columns, right row
// indicator), with the dimensions and error-correction level the reading settled on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvaro {

inline constexpr std::int32_t kMatrixRows = 90;
inline constexpr std::int32_t kMatrixSlots = 32;
inline constexpr std::int32_t kMaxDataColumns = 30;

struct CodewordMatrix {
  std::array<std::int32_t, kMatrixRows * kMatrixSlots> cells{};  // -1 unread
  std::int32_t rowCount = 0;
  std::int32_t columnCount = 0;
  std::int32_t ecLevel = -1;

  std::int32_t& Cell(std::int32_t row, std::int32_t slot) {
    return cells[static_cast<std::size_t>(row * kMatrixSlots + slot)];
  }
  std::int32_t Cell(std::int32_t row, std::int32_t slot) const {
    return cells[static_cast<std::size_t>(row * kMatrixSlots + slot)];
  }
};

}  // namespace kelvaro
