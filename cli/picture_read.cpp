// Loading goes through the picture loader; the decoded picture is read in place, as an RGB view
// of its own rows, so the only copy the read makes is the framed raster.
#include "cli/picture_read.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "app/picture_loading.h"

namespace kelvaro::cli {

namespace {

std::string AttemptLine(const AttemptReport& r) {
  char line[96];
  const int length =
      r.passStatus == 0
          ? std::snprintf(line, sizeof line, "attempt %d threshold %d pass %d decode %d\n",
                          r.attempt, r.threshold, r.passStatus, r.decodeResult)
          : std::snprintf(line, sizeof line, "attempt %d threshold %d pass %d\n", r.attempt,
                          r.threshold, r.passStatus);
  return std::string(line, static_cast<std::size_t>(length));
}

std::string ExtendedAttemptLine(const ExtendedAttempt& r) {
  char line[160];
  int length = std::snprintf(
      line, sizeof line, "extended %d turned %d%s scale %d%s threshold %d binarizer %.*s pass %d",
      r.index, r.turn, r.mirrored ? "m" : "", r.scale, r.rectified ? "r" : "", r.threshold,
      static_cast<int>(r.binarizer.size()), r.binarizer.data(), r.passStatus);
  if (r.passStatus == 0 && length > 0 && static_cast<std::size_t>(length) < sizeof line) {
    length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                            " decode %d", r.decodeResult);
  }
  std::string text(line, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof line} - 1)));
  return text + "\n";
}

}  // namespace

void PrepareLoading() {
  QImageReader::supportedImageFormats();
}

PictureRead ReadPictureFile(const std::string& file, ReadOptions options, bool verbose) {
  PictureRead read;
  read.file = file;
  try {
    LoadedPicture loaded = LoadPictureFile(QString::fromStdString(file));
    if (!loaded) {
      read.failure = loaded.failure;
      return read;
    }
    // The loader gives RGB888 pictures; any other format is converted as the export would.
    if (loaded.image.format() != QImage::Format_RGB888) {
      loaded.image = loaded.image.convertToFormat(QImage::Format_RGB888);
    }
    QImage& image = loaded.image;
    const PictureView view{image.isNull() ? nullptr : image.constBits(), image.width(),
                           image.height(), static_cast<std::ptrdiff_t>(image.bytesPerLine()),
                           PixelFormat::kRgb};
    if (verbose) {
      options.onAttempt = [&read](const AttemptReport& r) { read.attemptLines += AttemptLine(r); };
      options.onExtendedAttempt = [&read](const ExtendedAttempt& r) {
        read.attemptLines += ExtendedAttemptLine(r);
      };
    }
    options.onPictureCopied = [&image] { image = QImage(); };  // the read holds its own copy
    read.results = ReadBarcodes(view, options);
    read.loaded = true;
    if (read.results.at(0).status == ReadStatus::kPictureError) {
      read.loaded = false;
      read.failure = "picture has no pixels";
    }
  } catch (const std::bad_alloc&) {
    read.loaded = false;
    read.results.clear();
    read.failure = "not enough memory to recognize this picture";
  } catch (const std::exception& failure) {
    read.loaded = false;
    read.results.clear();
    read.failure = failure.what();
  }
  return read;
}

}  // namespace kelvaro::cli
