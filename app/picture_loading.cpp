// Picture loading on Qt's image readers, with the limits that keep hostile files harmless.
#include "app/picture_loading.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "recognizer/driver/image_buffer.h"

namespace kelvaro {

namespace {

LoadedPicture Failure(std::string reason) {
  return {QImage(), std::move(reason)};
}

// Qt's readers report damage only as warnings; collect them while one picture is decoded.
QString* collectedWarnings = nullptr;

void CollectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (collectedWarnings != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
    collectedWarnings->append(message).append('\n');
  }
}

class WarningCollector {
 public:
  WarningCollector() : previous_(qInstallMessageHandler(CollectWarning)) {
    collectedWarnings = &warnings;
  }
  ~WarningCollector() {
    collectedWarnings = nullptr;
    qInstallMessageHandler(previous_);
  }
  QString warnings;

 private:
  QtMessageHandler previous_;
};

// libjpeg recovers from damaged data by inventing pixels; a reader must not guess, so refuse.
bool ReportsDamage(const QString& warnings) {
  return warnings.contains("Premature end", Qt::CaseInsensitive) ||
         warnings.contains("Corrupt", Qt::CaseInsensitive);
}

std::uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// Qt's GIF and bitmap readers fill a cut-off file with blank pixels without a word; catch the
// cut here so that no picture with invented pixels reaches the recognizer.
bool IsCutOff(const QByteArray& format, const QByteArray& contents) {
  if (format == "gif") return !contents.endsWith(';');  // every GIF ends with its trailer
  if (format != "bmp" || contents.size() < 54) return false;
  const std::uint32_t compression = LittleEndian(contents, 30, 4);
  if (LittleEndian(contents, 14, 4) < 40 || (compression != 0 && compression != 3)) return false;
  const auto dataOffset = static_cast<std::int64_t>(LittleEndian(contents, 10, 4));
  const auto width = static_cast<std::int32_t>(LittleEndian(contents, 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(contents, 22, 4));
  const auto bitsPerPixel = static_cast<std::int64_t>(LittleEndian(contents, 28, 2));
  const std::int64_t rowBytes = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  return contents.size() < dataOffset + rowBytes * rows;
}

}  // namespace

LoadedPicture LoadPictureFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (fileName.isEmpty()) return Failure("no file name given");
  if (info.isDir()) return Failure("is a directory, not a picture file");
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return Failure(info.exists() ? "cannot read file: " + file.errorString().toStdString()
                                 : "no such file");
  }
  if (file.size() > kMaxPictureFileBytes) return Failure("file too large for a picture");
  const QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return Failure("cannot read file: " + file.errorString().toStdString());
  }
  return DecodePicture(contents);
}

LoadedPicture DecodePicture(const QByteArray& contents) {
  if (contents.isEmpty()) return Failure("empty file");
  // The readers warn already while they sniff the format and the size; keep all of it quiet.
  WarningCollector collector;
  QBuffer buffer;
  buffer.setData(contents);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "bmp" && format != "gif" && format != "png") {
    return Failure("not a JPEG, bitmap, GIF or PNG picture");
  }
  const QSize size = reader.size();
  if (size.isValid() &&
      static_cast<std::int64_t>(size.width()) * size.height() > kMaxPicturePixels) {
    return Failure("picture too large: " + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()) + " pixels (at most 64 megapixels)");
  }
  // Qt's own limit is in megabytes of decoded image; ours is checked above in pixels.
  QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);

  QImage image = reader.read();
  const QString warnings = collector.warnings;
  if (!image.isNull() && IsCutOff(format, contents)) {
    return Failure("broken picture: the file is truncated");
  }
  if (image.isNull()) {
    std::string reason = reader.errorString().toStdString();
    return Failure("broken picture: " + (reason.empty() ? std::string("cannot decode") : reason));
  }
  if (ReportsDamage(warnings)) {
    return Failure("broken picture: " + warnings.section('\n', 0, 0).toStdString());
  }
  if (image.width() < 1 || image.height() < 1) return Failure("picture has no pixels");
  if (static_cast<std::int64_t>(image.width()) * image.height() > kMaxPicturePixels) {
    return Failure("picture too large (at most 64 megapixels)");
  }

  if (image.hasAlphaChannel()) {
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    image = opaque;
  } else if (image.format() != QImage::Format_RGB888) {
    image = image.convertToFormat(QImage::Format_RGB888);
  }
  if (image.isNull()) return Failure("not enough memory for the picture");
  return {image, {}};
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
