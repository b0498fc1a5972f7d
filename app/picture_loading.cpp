// Picture loading for the window: the loader decodes, this turns its picture into the QImage
// that the window shows and back.
#include "app/picture_loading.h"

#include <QFile>
#include <span>

#include "loader/picture_file.h"

namespace kelvaro {

namespace {

LoadedPicture Shown(PictureLoad loaded) {
  if (!loaded) return {QImage(), std::move(loaded.failure)};
  QImage image = ImageFromPicture(loaded.picture);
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

QImage ImageFromPicture(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB888);
  if (image.isNull()) return image;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* from =
        picture.pixels.data() +
        static_cast<std::size_t>(picture.height - 1 - y) * static_cast<std::size_t>(picture.stride);
    std::uint8_t* to = image.scanLine(y);
    for (std::int32_t x = 0; x < picture.width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return image;
}

Picture PictureFromImage(const QImage& image) {
  Picture picture;
  if (image.isNull()) return picture;
  // Loaded pictures are already RGB888; converting only others spares a full-size copy.
  const QImage rgb = image.format() == QImage::Format_RGB888
                         ? image
                         : image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return picture;
  picture.width = rgb.width();
  picture.height = rgb.height();
  picture.stride = static_cast<std::ptrdiff_t>(PictureStride(picture.width));
  picture.format = PixelFormat::kBgrBottomUp;
  picture.pixels.assign(
      static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(picture.height), 0);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    // Row 0 of the picture is its bottom row; each pixel turns from RGB to BGR.
    const std::uint8_t* from = rgb.constScanLine(picture.height - 1 - y);
    std::uint8_t* to = picture.pixels.data() +
                       static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride);
    for (std::int32_t x = 0; x < picture.width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return picture;
}

}  // namespace kelvaro
