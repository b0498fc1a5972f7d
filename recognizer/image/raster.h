// A picture as the driver's export delivers it: 24-bit blue-green-red pixels, bottom row first,
// rows padded to a multiple of 4 bytes. Owned by value; the hosts and the loader trade in it.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro {

struct Raster {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::vector<std::uint8_t> pixels;  // stride × height bytes
};

}  // namespace kelvaro
