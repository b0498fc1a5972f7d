// Small pictures for the locator tests: black-and-white rasters drawn from text or from a
// function, placed into a recognizer object as an owned working image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recognizer/image/raster.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro::testing {

// Copies `raster` into the object's `image` as an owned block, releasing what it held before.
void PlaceRaster(PDF417& object, const Raster& raster);

// A raster whose pixel (x, y) is black where `dark(x, y)` holds, white elsewhere.
Raster TwoToneRaster(std::int32_t width, std::int32_t height,
                     const std::function<bool(std::int32_t, std::int32_t)>& dark);

// One line of text per raster row, row 0 first: '#' black, anything else white.
Raster RasterFromRows(const std::vector<std::string>& rows);

// A white canvas on which tests paint pattern strips; row 0 is the raster's row 0.
class Sketch {
 public:
  Sketch(std::int32_t width, std::int32_t height);
  // Paints alternating elements, dark first, `modules` wide each at `moduleWidth` pixels, from
  // column x across rows y0..y1.
  Sketch& Bars(std::int32_t x, std::int32_t y0, std::int32_t y1,
               const std::vector<std::int32_t>& modules, std::int32_t moduleWidth = 1);
  Raster ToRaster() const;

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint8_t> dark_;
};

// Start and stop patterns, the start followed by one bar so that its last space ends.
inline const std::vector<std::int32_t> kStartBars{8, 1, 1, 1, 1, 1, 1, 3, 1};
inline const std::vector<std::int32_t> kStopBars{7, 1, 1, 3, 1, 1, 1, 2, 1};

// The run table as (length, dark) pairs, for whole-table comparisons.
std::vector<std::pair<std::int32_t, std::uint8_t>> Runs(const PDF417& object);

// Loads the run table with `lengths`, alternating colour and starting dark.
void SetRuns(PDF417& object, const std::vector<std::int32_t>& lengths);

}  // namespace kelvaro::testing
