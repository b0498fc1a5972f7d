// The recognition driver's host for a run off the GUI thread: owns its copy of the picture and
// hands progress marks, result lines and the symbol's corners to callbacks; never touches a widget.
#pragma once

#include <QPointF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "app/stretched_image.h"
#include "recognizer/api/memory_platform.h"
#include "recognizer/image/raster.h"

namespace kelvaro {

// A point of the driver's framed raster (a 10-pixel border, y from the bottom row) in the
// picture's own coordinates: origin at its top-left corner, y down, a pixel's centre at +0.5.
QPointF PictureFromFramed(const RealPoint& framed, std::int32_t pictureHeight);

// A result line as the memo shows it: the decoder's CR LF become the memo's own line breaks.
QString ResultBoxText(std::string_view line);

class WindowPlatform final : public MemoryPlatform {
 public:
  // Called on the worker's thread; each is expected to post its news to the window.
  struct Reports {
    std::function<void()> progressMark;
    std::function<void(const QString& line)> resultLine;
    std::function<void(const SymbolOutline& outline)> outline;
  };

  WindowPlatform(Raster&& picture, const std::atomic<bool>& cancel, Reports reports)
      : MemoryPlatform(std::move(picture)),
        pictureHeight_(PictureHeight()),
        cancel_(cancel),
        reports_(std::move(reports)) {}

  void AppendProgressMark() override;
  // The legend line, then the result text.
  void AppendResultLine(std::string_view line) override;
  bool CancelRequested() override { return cancel_.load(); }
  void ReceiveCorners(std::span<const RealPoint, 4> corners) override;

 private:
  std::int32_t PictureHeight() { return QueryPictureSize().height; }

  std::int32_t pictureHeight_;
  const std::atomic<bool>& cancel_;
  Reports reports_;
};

}  // namespace kelvaro
