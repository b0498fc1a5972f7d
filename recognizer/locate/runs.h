// The run table: the one view the locator and the reader have of the binarized raster, a row or
// segment read pixel by pixel into alternating dark and light runs.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

inline constexpr std::int32_t kRunPixelAdded = 0;
inline constexpr std::int32_t kRunTableStarted = 1;
inline constexpr std::int32_t kRunTableFull = 2;
inline constexpr std::int32_t kRunPixelNegative = 3;
inline constexpr std::int32_t kRunPixelBeyond = 4;

// Adds pixel (x, y) of `image` to the run table; `index` 0 starts a new table. Returns one of the
// statuses above; at 2 or more the caller stops sampling. Outside pixels change nothing.
std::int32_t AppendRunPixel(PDF417& object, std::int32_t index, std::int32_t x, std::int32_t y);

// Reads row y from left to right into the run table, up to the table's 1280 runs.
void ScanRowRuns(PDF417& object, std::int32_t y);

}  // namespace kelvaro
