// Small pictures for the locator tests: black-and-white rasters drawn from text or from a
// function, placed into a recognizer object as an owned working image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recognizer/driver/raster.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro::testing {

// Copies `raster` into the object's `image` as an owned block, releasing what it held before.
void PlaceRaster(PDF417& object, const Raster& raster);

// A raster whose pixel (x, y) is black where `dark(x, y)` holds, white elsewhere.
Raster TwoToneRaster(std::int32_t width, std::int32_t height,
                     const std::function<bool(std::int32_t, std::int32_t)>& dark);

// One line of text per raster row, row 0 first: '#' black, anything else white.
Raster RasterFromRows(const std::vector<std::string>& rows);

// The run table as (length, dark) pairs, for whole-table comparisons.
std::vector<std::pair<std::int32_t, std::uint8_t>> Runs(const PDF417& object);

// Loads the run table with `lengths`, alternating colour and starting dark.
void SetRuns(PDF417& object, const std::vector<std::int32_t>& lengths);

}  // namespace kelvaro::testing
