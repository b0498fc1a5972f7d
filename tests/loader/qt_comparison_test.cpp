// Every picture the window used to open, decoded by the loader and by Qt's readers: the same
// pixels, exactly for the lossless formats and within the two IDCTs' rounding for JPEG.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/picture_loading.h"
#include "loader/picture_file.h"

namespace kelvaro {
namespace {

// The window's former loading: Qt's reader, transparent pixels painted on white.
Picture DecodeWithQt(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (image.hasAlphaChannel()) {
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    image = opaque;
  }
  return PictureFromImage(image);
}

std::vector<std::string> Pictures() {
  std::vector<std::string> paths;
  for (const char* folder : {KELVARO_FIXTURES_DIR, KELVARO_FIXTURES_DIR "/bmp",
                             KELVARO_FIXTURES_DIR "/formats", KELVARO_SAMPLES_DIR}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool IsJpeg(const std::string& path) {
  return path.ends_with(".jpg");
}

// Half-covered pixels are blended by Qt's painter with its own rounding, one step off at most.
bool HasPartialAlpha(const std::string& path) {
  return path.find("alpha") != std::string::npos;
}

TEST(LoaderAgainstQt, EveryPictureBothDecodeHasTheSamePixels) {
  int compared = 0;
  for (const std::string& path : Pictures()) {
    // Qt shows a tagged photo as stored; only the untagged one compares.
    if (path.find("orientation-") != std::string::npos &&
        path.find("orientation-1.") == std::string::npos)
      continue;
    // Qt leaves the pixels that an RLE jump skips as it found them in memory, so they differ from
    // run to run; the bitmap reader's own tests hold the two RLE fixtures against each other.
    if (path.find("/rle") != std::string::npos) continue;
    const PictureLoad loaded = LoadPictureFile(path);
    const Picture qt = DecodeWithQt(path);
    if (!loaded) {
      // The loader refuses what is damaged even where Qt fills in made-up pixels; whatever
      // else it refuses, Qt refused too.
      if (loaded.failure.rfind("broken picture", 0) != 0) {
        EXPECT_TRUE(qt.pixels.empty()) << path << ": " << loaded.failure;
      }
      continue;
    }
    ASSERT_FALSE(qt.pixels.empty()) << path << ": the loader decodes what Qt refuses";
    ASSERT_EQ(loaded.picture.width, qt.width) << path;
    ASSERT_EQ(loaded.picture.height, qt.height) << path;
    ASSERT_EQ(loaded.picture.stride, qt.stride) << path;
    const int tolerance = IsJpeg(path) ? 2 : HasPartialAlpha(path) ? 1 : 0;
    int worst = 0;
    for (std::size_t i = 0; i < qt.pixels.size(); ++i) {
      worst = std::max(worst, std::abs(int{loaded.picture.pixels[i]} - int{qt.pixels[i]}));
    }
    EXPECT_LE(worst, tolerance) << path;
    ++compared;
  }
  EXPECT_GT(compared, 20);  // the folders were found and read
}

}  // namespace
}  // namespace kelvaro
