// The run table: the one view the locator and the reader have of the binarized raster, a row or
// segment read pixel by pixel into alternating dark and light runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

inline constexpr std::int32_t kRunPixelAdded = 0;
inline constexpr std::int32_t kRunTableStarted = 1;
inline constexpr std::int32_t kRunTableFull = 2;
inline constexpr std::int32_t kRunPixelNegative = 3;
inline constexpr std::int32_t kRunPixelBeyond = 4;

// The two-level picture as the run readers see it: row y starts at pixels + y·stride, and a
// pixel is light when its byte exceeds `lightAbove`. A grey plane has one byte a pixel and
// fills each row on first use; a binarized raster has three, of which the first is read.
struct RunSource {
  const std::uint8_t* pixels = nullptr;
  std::ptrdiff_t stride = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t lightAbove = 0;
  GreyPlane* grey = nullptr;          // the plane read, or none for the raster
  const RasterView* image = nullptr;  // the raster the plane's rows come from

  bool Inside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  // The readers are instantiated for each kind of picture, so that the pixel step and the row
  // filling are settled at compile time.
  template <bool kGrey>
  const std::uint8_t* Row(std::int32_t y) const {
    if constexpr (kGrey) EnsureGreyRow(*grey, *image, y);
    return pixels + static_cast<std::ptrdiff_t>(y) * stride;
  }
  template <bool kGrey>
  std::uint8_t DarkAt(std::int32_t x, std::int32_t y) const {
    constexpr std::ptrdiff_t kStep = kGrey ? 1 : 3;
    return Row<kGrey>(y)[static_cast<std::ptrdiff_t>(x) * kStep] > lightAbove ? 0 : 1;
  }
};

// The grey plane at `threshold` when the object has one; otherwise the binarized `image`, whose
// light pixels have 255 as their first byte.
inline RunSource RunSourceOf(PDF417& object) {
  GreyPlane& grey = object.grey;
  if (grey.values != nullptr) {
    return RunSource{grey.values.get(), grey.width, grey.width,   grey.height,
                     object.threshold,  &grey,      &object.image};
  }
  const RasterView& image = object.image;
  return RunSource{image.pixels, image.stride, image.width, image.height, 254, nullptr, nullptr};
}

// Fills the run table pixel by pixel, keeping the current run in registers; it leaves the runs
// that AppendRunPixel with indices 0, 1, 2, … would leave.
class RunTableBuilder {
 public:
  RunTableBuilder(PDF417& object, std::uint8_t firstDark) : object_(object), dark_(firstDark) {}

  // False when the pixel started the table's last run: the caller stops sampling.
  bool Add(std::uint8_t dark) {
    if (dark == dark_) {
      ++length_;
      return true;
    }
    object_.runDark[count_] = dark_;
    object_.runLengths[count_] = length_;
    ++count_;
    dark_ = dark;
    length_ = 1;
    return count_ + 1 < static_cast<std::size_t>(kMaxRuns);
  }

  // The colour of the run in progress, and `pixels` more of it.
  std::uint8_t Dark() const { return dark_; }
  void Extend(std::int32_t pixels) { length_ += pixels; }

  // Stores the run in progress and the run count.
  void Finish() {
    object_.runDark[count_] = dark_;
    object_.runLengths[count_] = length_;
    object_.runCount = static_cast<std::int32_t>(count_ + 1);
  }

 private:
  PDF417& object_;
  std::size_t count_ = 0;
  std::uint8_t dark_;
  std::int32_t length_ = 1;
};

// Adds pixel (x, y) of `image` to the run table; `index` 0 starts a new table. Returns one of the
// statuses above; at 2 or more the caller stops sampling. Outside pixels change nothing.
std::int32_t AppendRunPixel(PDF417& object, std::int32_t index, std::int32_t x, std::int32_t y);

// Reads row y from left to right into the run table, up to the table's 1280 runs.
void ScanRowRuns(PDF417& object, std::int32_t y);

}  // namespace kelvaro
