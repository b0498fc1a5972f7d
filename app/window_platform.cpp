// The worker's host keeps MemoryPlatform's records and passes each piece of news on at once.
#include "app/window_platform.h"

#include "app/window_texts.h"

namespace kelvaro {

namespace {
constexpr double kFrame = 10.0;
}

QPointF PictureFromFramed(const RealPoint& framed, std::int32_t pictureHeight) {
  // Framed row y counted from the bottom is picture row (height + frame - 1 - y) from the top.
  const double row = static_cast<double>(pictureHeight) + kFrame - 1.0 - framed.y;
  return {framed.x - kFrame + 0.5, row + 0.5};
}

QString ResultBoxText(std::string_view line) {
  QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace('\r', '\n');
  return text;
}

void WindowPlatform::AppendProgressMark() {
  MemoryPlatform::AppendProgressMark();
  if (reports_.progressMark) reports_.progressMark();
}

void WindowPlatform::AppendResultLine(std::string_view line) {
  MemoryPlatform::AppendResultLine(line);
  if (!reports_.resultLine) return;
  reports_.resultLine(QString::fromLatin1(kResultLegend));
  reports_.resultLine(ResultBoxText(line));
}

void WindowPlatform::ReceiveCorners(std::span<const RealPoint, 4> corners) {
  if (!reports_.outline) return;
  SymbolOutline outline;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    outline[i] = PictureFromFramed(corners[i], pictureHeight_);
  }
  reports_.outline(outline);
}

}  // namespace kelvaro
