// The splitting threshold: Otsu's criterion over the grey levels of a framed raster.
#include "recognizer/search/splitting_threshold.h"

#include <array>
#include <cstddef>

#include "recognizer/image/binarize.h"

namespace kelvaro {

std::int32_t SplittingThreshold(const ImageBuffer& raster, const ReadStop* stop) {
  std::array<std::int64_t, 256> histogram{};
  StopMeter meter(stop);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    meter.Add(raster.width);
    const std::uint8_t* row =
        raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (std::int32_t x = 0; x < raster.width; ++x) {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      ++histogram[static_cast<std::size_t>(GreyValue(p[0], p[1], p[2]))];
    }
  }
  double total = 0.0;
  double weighted = 0.0;
  for (std::size_t g = 0; g < histogram.size(); ++g) {
    total += static_cast<double>(histogram[g]);
    weighted += static_cast<double>(g) * static_cast<double>(histogram[g]);
  }
  double below = 0.0;
  double belowWeighted = 0.0;
  double best = -1.0;
  std::int32_t first = 128;
  std::int32_t last = 128;
  for (std::size_t g = 0; g < histogram.size(); ++g) {
    below += static_cast<double>(histogram[g]);
    belowWeighted += static_cast<double>(g) * static_cast<double>(histogram[g]);
    const double above = total - below;
    if (below == 0.0 || above == 0.0) continue;
    const double meanBelow = belowWeighted / below;
    const double meanAbove = (weighted - belowWeighted) / above;
    const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    // Empty grey levels between the classes tie; the middle of the tie is the split.
    if (spread > best * (1.0 + 1e-12)) {
      best = spread;
      first = static_cast<std::int32_t>(g);
      last = first;
    } else if (spread >= best * (1.0 - 1e-12)) {
      last = static_cast<std::int32_t>(g);
    }
  }
  return (first + last) / 2;
}

// A mutex, not std::call_once: its lambda would be exported from the shared library.
std::int32_t LazySplit::Get(const ReadStop* stop) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!done_) {
    done_ = true;
    try {
      split_ = SplittingThreshold(picture_, stop);
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  if (error_) std::rethrow_exception(error_);
  return split_;
}

}  // namespace kelvaro
