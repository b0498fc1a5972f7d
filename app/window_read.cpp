// The shown picture is read in place: a loaded picture is already RGB888, so the read needs no
// copy of it beyond its own framed one.
#include "app/window_read.h"

#include <QDate>
#include <new>
#include <string_view>

#include "app/window_texts.h"
#include "kelvaro/kelvaro.h"

namespace kelvaro {

namespace {

// The decoder's CR LF become the box's own line breaks.
QString ResultBoxText(std::string_view text) {
  QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace('\r', '\n');
  return shown;
}

}  // namespace

std::vector<ReadResult> ReadShownPicture(const QImage& picture, const std::atomic<bool>& cancel,
                                         WorkPool* pool,
                                         const std::function<void()>& attemptEnded) {
  const QImage rgb = picture.format() == QImage::Format_RGB888
                         ? picture
                         : picture.convertToFormat(QImage::Format_RGB888);
  if (!picture.isNull() && rgb.isNull()) throw std::bad_alloc();
  const PictureView view{rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(),
                         PixelFormat::kRgb};
  ReadOptions options;
  options.cancelFlag = &cancel;
  const QDate today = QDate::currentDate();  // a card's expiry and its holder's age
  options.referenceDate = CalendarDate{today.year(), today.month(), today.day()};
  options.pool = pool;
  options.maxSymbols = kWindowMaxSymbols;
  options.onAttempt = [&attemptEnded](const AttemptReport&) { attemptEnded(); };
  options.onExtendedAttempt = [&attemptEnded](const ExtendedAttempt&) { attemptEnded(); };
  return ReadBarcodes(view, options);
}

QStringList ResultBoxLines(std::span<const ReadResult> results) {
  QStringList lines{QString::fromLatin1(kResultLegend)};
  for (const ReadResult& result : results) {
    // A symbol's text ends with a line break, which already leaves the empty line before the
    // next one; the box adds a line only after a text that does not.
    if (lines.size() > 1 && !lines.back().endsWith(QLatin1Char('\n'))) lines << QString();
    lines << ResultBoxText(result.resultText);
  }
  return lines;
}

SymbolOutline OutlineOf(const ReadResult& result) {
  const auto centre = [&result](std::size_t corner) {
    return QPointF(result.corners[corner].x + 0.5, result.corners[corner].y + 0.5);
  };
  // The result's corners run top left, top right, bottom right, bottom left.
  return {centre(3), centre(0), centre(1), centre(2)};
}

}  // namespace kelvaro
