// Arbitrary bytes as a picture file: the loader must refuse or decode them, and a decoded
// picture of moderate size goes through the whole recognition.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kelvaro/kelvaro.h"
#include "loader/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelvaro::LoadedRaster picture = kelvaro::DecodePicture(std::span(data, size));
  if (!picture) return 0;
  // Larger pictures are valid but slow the search down without reaching new code.
  if (static_cast<std::int64_t>(picture.raster.width) * picture.raster.height > 250'000) return 0;
  const kelvaro::Raster& raster = picture.raster;
  kelvaro::ReadBarcodes(kelvaro::PictureView{raster.pixels.data(), raster.width, raster.height,
                                             raster.stride, kelvaro::PixelFormat::kBgrBottomUp});
  return 0;
}
