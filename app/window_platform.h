// The recognition driver's host in the main window: exports the shown picture at its own size,
// marks progress in the status line while the window is blocked and adds result lines to the memo.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>

#include "recognizer/driver/platform.h"
#include "recognizer/driver/raster.h"

class QPlainTextEdit;
class QStatusBar;

namespace kelvaro {

class WindowPlatform final : public RecognitionPlatform {
 public:
  WindowPlatform(const QImage& picture, QStatusBar& status, QPlainTextEdit& results)
      : picture_(picture), status_(status), results_(results) {}

  PictureSize QueryPictureSize() override;
  void FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) override;
  // Repaints the status line at once: no events are processed during a run, so it would
  // otherwise show its dots only after the run.
  void AppendProgressMark() override;
  // The legend line, then the result text, whose line breaks (CR LF from the decoder) become the
  // memo's own.
  void AppendResultLine(std::string_view line) override;

 private:
  const QImage& picture_;
  QStatusBar& status_;
  QPlainTextEdit& results_;
  Raster exported_;
  bool isExported_ = false;
};

}  // namespace kelvaro
