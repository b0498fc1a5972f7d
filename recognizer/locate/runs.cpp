// Appending pixels to the run table and reading whole rows into it.
#include "recognizer/locate/runs.h"

#include <cstddef>

namespace kelvaro {

std::int32_t AppendRunPixel(PDF417& object, std::int32_t index, std::int32_t x, std::int32_t y) {
  const ImageBuffer& image = object.image;
  if (x < 0 || y < 0) return kRunPixelNegative;
  if (y >= image.height || x >= image.width) return kRunPixelBeyond;
  const std::uint8_t pixel = image.pixels[static_cast<std::ptrdiff_t>(y) * image.stride +
                                          static_cast<std::ptrdiff_t>(x) * 3];
  const std::uint8_t dark = pixel == 255 ? 0 : 1;
  if (index == 0) {
    object.runLengths[0] = 1;
    object.runDark[0] = dark;
    object.runCount = 1;
    return kRunTableStarted;
  }
  // A continuation with no table yet simply opens the first run.
  if (object.runCount > 0) {
    const auto last = static_cast<std::size_t>(object.runCount - 1);
    if (object.runDark[last] == dark) {
      ++object.runLengths[last];
      return kRunPixelAdded;
    }
  }
  // A caller that ignored the full status gets it again instead of a write past the table.
  if (object.runCount >= kMaxRuns) return kRunTableFull;
  const auto next = static_cast<std::size_t>(object.runCount < 0 ? 0 : object.runCount);
  object.runDark[next] = dark;
  object.runLengths[next] = 1;
  object.runCount = static_cast<std::int32_t>(next) + 1;
  return object.runCount >= kMaxRuns ? kRunTableFull : kRunPixelAdded;
}

// The same runs as AppendRunPixel for x = 0, 1, … would give, walked directly along the row's
// bytes: every scan row of every pass goes through here.
void ScanRowRuns(PDF417& object, std::int32_t y) {
  object.runCount = 0;
  const ImageBuffer& image = object.image;
  if (y < 0 || y >= image.height || image.width <= 0) return;
  const std::uint8_t* p = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride;
  const std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(image.width) * 3;
  std::size_t count = 0;
  std::uint8_t dark = *p == 255 ? 0 : 1;
  std::int32_t length = 0;
  for (; p != end; p += 3) {
    const std::uint8_t pixel = *p == 255 ? 0 : 1;
    if (pixel == dark) {
      ++length;
      continue;
    }
    object.runDark[count] = dark;
    object.runLengths[count] = length;
    ++count;
    dark = pixel;
    length = 1;
    if (count + 1 == kMaxRuns) break;  // this new run is the table's last
  }
  object.runDark[count] = dark;
  object.runLengths[count] = length;
  object.runCount = static_cast<std::int32_t>(count + 1);
}

}  // namespace kelvaro
