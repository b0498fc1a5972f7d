// The 2000 × 1500 photo-like picture of the benchmarks: a textured desk with a white label, lit
// unevenly, the label carrying a symbol when asked; and the same as a JPEG file.
#pragma once

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/support/zint_symbol.h"

namespace kelvaro {

inline constexpr int kWidth = 2000;
inline constexpr int kHeight = 1500;

// A textured desk with a white label on it, lit unevenly; the label carries a symbol when asked.
inline QImage PhotoLikePicture(bool withSymbol) {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  std::mt19937 random(17);
  const int labelLeft = 400, labelTop = 350, labelWidth = 1200, labelHeight = 800;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const bool onLabel = x >= labelLeft && x < labelLeft + labelWidth && y >= labelTop &&
                           y < labelTop + labelHeight;
      const int light = static_cast<int>(12 * std::sin(x / 400.0 + y / 700.0));
      const int grain = static_cast<int>(random() % 13) - 6;
      const int shade =
          onLabel ? 228 + light + grain
                  : 90 + static_cast<int>(30 * std::sin(x / 37.0) * std::cos(y / 53.0)) + grain;
      row[3 * x] = static_cast<std::uint8_t>(shade - 8);
      row[3 * x + 1] = static_cast<std::uint8_t>(shade);
      row[3 * x + 2] = static_cast<std::uint8_t>(shade + 6);
    }
  }
  if (!withSymbol) return image;
  testing::SymbolRequest request;
  request.data = testing::Bytes("KELVARO BENCHMARK PICTURE 0123456789 shipping label 42/17");
  request.columns = 10;
  request.securityLevel = 4;
  const testing::ModuleRows symbol = testing::EncodePdf417(request);
  const int module = 4;
  const int rowHeight = 12;
  const int left = (kWidth - symbol.width * module) / 2;
  const int top = (kHeight - symbol.rows * rowHeight) / 2;
  for (int y = top; y < top + symbol.rows * rowHeight; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = left; x < left + symbol.width * module; ++x) {
      if (symbol.Dark((y - top) / rowHeight, (x - left) / module)) std::memset(row + 3 * x, 30, 3);
    }
  }
  return image;
}

inline QByteArray Jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

}  // namespace kelvaro
