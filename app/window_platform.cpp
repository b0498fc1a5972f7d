// The export goes through the picture loader's raster; it is kept only between the driver's
// size query and its fetch of the rows.
#include "app/window_platform.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <algorithm>
#include <cstring>

#include "app/picture_loading.h"
#include "app/window_texts.h"

namespace kelvaro {

PictureSize WindowPlatform::QueryPictureSize() {
  exported_ = ExportRaster(picture_);
  isExported_ = true;
  return {exported_.width, exported_.height};
}

void WindowPlatform::FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) {
  if (!isExported_) QueryPictureSize();
  if (stride > 0 && exported_.stride > 0) {
    const auto target = static_cast<std::size_t>(stride);
    const auto source = static_cast<std::size_t>(exported_.stride);
    const std::size_t rowBytes = std::min(target, source);
    const std::size_t rows = std::min(raster.size() / target, exported_.pixels.size() / source);
    for (std::size_t y = 0; y < rows; ++y) {
      std::memcpy(raster.data() + y * target, exported_.pixels.data() + y * source, rowBytes);
    }
  }
  exported_ = Raster{};  // the driver holds its own copy from here on
  isExported_ = false;
}

void WindowPlatform::AppendProgressMark() {
  status_.showMessage(status_.currentMessage() + '.');
  status_.repaint();
}

void WindowPlatform::AppendResultLine(std::string_view line) {
  results_.appendPlainText(QString::fromLatin1(kResultLegend));
  QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace('\r', '\n');
  results_.appendPlainText(text);
}

}  // namespace kelvaro
