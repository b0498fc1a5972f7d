// Arbitrary bytes as a picture file: the loader must refuse or decode them, and a decoded
// picture of moderate size goes through the whole recognition.
#include <cstddef>
#include <cstdint>

#include "app/picture_loading.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const kelvaro::LoadedPicture picture = kelvaro::DecodePicture(contents);
  if (!picture) return 0;
  // Larger pictures are valid but slow the search down without reaching new code.
  if (static_cast<std::int64_t>(picture.image.width()) * picture.image.height() > 250'000) return 0;
  const kelvaro::Raster raster = kelvaro::ExportRaster(picture.image);
  kelvaro::MemoryPlatform platform(raster);
  kelvaro::RunRecognition(platform);
  return 0;
}
