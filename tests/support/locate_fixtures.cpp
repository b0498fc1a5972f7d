// Picture and run-table helpers shared by the locator tests.
#include "tests/support/locate_fixtures.h"

#include "recognizer/image/image_buffer.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro::testing {

void PlaceRaster(PDF417& object, const Raster& raster) {
  ReleaseImageBuffer(object.image);
  object.image = OwnedImageBuffer(raster);
}

Raster TwoToneRaster(std::int32_t width, std::int32_t height,
                     const std::function<bool(std::int32_t, std::int32_t)>& dark) {
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.stride = static_cast<std::int32_t>(StrideForWidth(width));
  raster.pixels.assign(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height),
                       255);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (!dark(x, y)) continue;
      std::uint8_t* p = raster.pixels.data() + static_cast<std::size_t>(y * raster.stride + 3 * x);
      p[0] = p[1] = p[2] = 0;
    }
  }
  return raster;
}

Raster RasterFromRows(const std::vector<std::string>& rows) {
  const auto height = static_cast<std::int32_t>(rows.size());
  const auto width = height == 0 ? 0 : static_cast<std::int32_t>(rows[0].size());
  return TwoToneRaster(width, height, [&rows](std::int32_t x, std::int32_t y) {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
  });
}

Sketch::Sketch(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      dark_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

Sketch& Sketch::Bars(std::int32_t x, std::int32_t y0, std::int32_t y1,
                     const std::vector<std::int32_t>& modules, std::int32_t moduleWidth) {
  for (std::int32_t y = y0; y <= y1; ++y) {
    std::int32_t column = x;
    for (std::size_t element = 0; element < modules.size(); ++element) {
      for (std::int32_t i = 0; i < modules[element] * moduleWidth; ++i, ++column) {
        if (element % 2 == 0 && column >= 0 && column < width_ && y >= 0 && y < height_) {
          dark_[static_cast<std::size_t>(y * width_ + column)] = 1;
        }
      }
    }
  }
  return *this;
}

Raster Sketch::ToRaster() const {
  return TwoToneRaster(width_, height_, [this](std::int32_t x, std::int32_t y) {
    return dark_[static_cast<std::size_t>(y * width_ + x)] != 0;
  });
}

std::vector<std::pair<std::int32_t, std::uint8_t>> Runs(const PDF417& object) {
  std::vector<std::pair<std::int32_t, std::uint8_t>> runs;
  for (std::int32_t i = 0; i < object.runs.runCount; ++i) {
    runs.emplace_back(object.runs.runLengths[static_cast<std::size_t>(i)],
                      object.runs.runDark[static_cast<std::size_t>(i)]);
  }
  return runs;
}

void SetRuns(PDF417& object, const std::vector<std::int32_t>& lengths) {
  object.runs.runCount = static_cast<std::int32_t>(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    object.runs.runLengths[i] = lengths[i];
    object.runs.runDark[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 0);
  }
}

}  // namespace kelvaro::testing
