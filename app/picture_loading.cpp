// Picture loading for the window: the loader decodes, this turns its raster into the QImage
// that the window shows and back.
#include "app/picture_loading.h"

#include <QFile>
#include <span>

#include "loader/picture_file.h"
#include "recognizer/image/image_buffer.h"

namespace kelvaro {

namespace {

LoadedPicture Shown(LoadedRaster loaded) {
  if (!loaded) return {QImage(), std::move(loaded.failure)};
  QImage image = ImageFromRaster(loaded.raster);
  if (image.isNull()) return {QImage(), "not enough memory for the picture"};
  return {std::move(image), {}};
}

}  // namespace

LoadedPicture LoadPictureFile(const QString& fileName) {
  return Shown(LoadPictureFile(QFile::encodeName(fileName).toStdString()));
}

LoadedPicture DecodePicture(const QByteArray& contents) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.constData());
  return Shown(DecodePicture(std::span(bytes, static_cast<std::size_t>(contents.size()))));
}

QImage ImageFromRaster(const Raster& raster) {
  QImage image(raster.width, raster.height, QImage::Format_RGB888);
  if (image.isNull()) return image;
  for (std::int32_t y = 0; y < raster.height; ++y) {
    const std::uint8_t* from =
        raster.pixels.data() +
        static_cast<std::size_t>(raster.height - 1 - y) * static_cast<std::size_t>(raster.stride);
    std::uint8_t* to = image.scanLine(y);
    for (std::int32_t x = 0; x < raster.width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return image;
}

Raster ExportRaster(const QImage& image) {
  Raster raster;
  if (image.isNull()) return raster;
  // Loaded pictures are already RGB888; converting only others spares a full-size copy.
  const QImage rgb = image.format() == QImage::Format_RGB888
                         ? image
                         : image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return raster;
  raster.width = rgb.width();
  raster.height = rgb.height();
  raster.stride = static_cast<std::int32_t>(StrideForWidth(raster.width));
  raster.pixels.assign(
      static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(raster.height), 0);
  for (std::int32_t y = 0; y < raster.height; ++y) {
    // Row 0 of the raster is the picture's bottom row; each pixel turns from RGB to BGR.
    const std::uint8_t* from = rgb.constScanLine(raster.height - 1 - y);
    std::uint8_t* to = raster.pixels.data() +
                       static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (std::int32_t x = 0; x < raster.width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return raster;
}

}  // namespace kelvaro
