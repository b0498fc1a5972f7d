// The two-level picture that a binarizer yields and the run readers read: a binarized raster, or
// a grey plane compared at the threshold as its rows are read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"

namespace kelvaro {

// Row y starts at pixels + y·stride, and a pixel is light when its byte exceeds `lightAbove`. A
// grey plane has one byte a pixel and fills each row on first use; a binarized raster has three,
// of which the first is read.
struct RunSource {
  const std::uint8_t* pixels = nullptr;
  std::ptrdiff_t stride = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t lightAbove = 0;
  GreyPlane* grey = nullptr;           // the plane read, or none for the raster
  const ImageBuffer* image = nullptr;  // the raster the plane's rows come from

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

// `grey` at `threshold` when it holds values; otherwise `image` as binarized, whose light pixels
// have 255 as their first byte.
inline RunSource RunSourceOf(const ImageBuffer& image, GreyPlane& grey, std::uint8_t threshold) {
  if (grey.values != nullptr) {
    return RunSource{grey.values.get(), grey.width, grey.width, grey.height,
                     threshold,         &grey,      &image};
  }
  return RunSource{image.pixels, image.stride, image.width, image.height, 254, nullptr, nullptr};
}

}  // namespace kelvaro
