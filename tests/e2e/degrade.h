// Pictures as a camera or a careless scanner gives them, for the whole-chain tests: a drawn
// symbol scaled, slightly turned and noisy, then saved and loaded again as a JPEG file.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <random>

#include "app/picture_loading.h"

namespace kelvaro::testing {

// Scale 0.8..1.39, a turn of up to 2 degrees either way, noise of up to ±39 grey levels.
inline QImage Degrade(const QImage& clean, std::mt19937& random) {
  const double scale = 0.8 + static_cast<double>(random() % 60) / 100.0;
  const double angle = (static_cast<int>(random() % 41) - 20) / 10.0;
  QImage turned(clean.size() * 1.3, QImage::Format_RGB888);
  turned.fill(Qt::white);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    painter.rotate(angle);
    painter.scale(scale, scale);
    painter.drawImage(-clean.width() / 2, -clean.height() / 2, clean);
  }
  const int noise = static_cast<int>(random() % 40);
  for (int y = 0; y < turned.height(); ++y) {
    std::uint8_t* row = turned.scanLine(y);
    for (int x = 0; x < turned.width() * 3; ++x) {
      const int v =
          row[x] + static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
      row[x] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  return turned;
}

// The picture saved as a JPEG file of `quality` and loaded back as the loader would.
inline LoadedPicture ThroughJpeg(const QImage& picture, int quality) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPEG", quality)) return LoadedPicture{{}, "JPEG not written"};
  return DecodePicture(jpeg);
}

}  // namespace kelvaro::testing
