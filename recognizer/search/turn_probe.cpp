// The turn probe: scan lines of each turn copied out of the picture, binarized two ways, and
// the start and stop patterns that stack from one line to the next counted.
#include "recognizer/search/turn_probe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "recognizer/image/binarize.h"
#include "recognizer/image/local_binarize.h"
#include "recognizer/image/raster_transform.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/search/attempt_schedule.h"
#include "recognizer/search/pattern_census.h"

namespace kelvaro {

namespace {

// Along a line alone: a narrow mean follows steep light, a wide one keeps the start pattern's
// bar of 8 wide modules dark.
constexpr std::array<std::int32_t, 2> kLineLocalRadii{20, 40};
// The probe scans every third line of a small picture and every fourth of a large one, whose
// symbols are rarely lower than 12 px and whose probe must stay cheap beside twenty passes.
constexpr std::int32_t kProbeRowStep = 3;
constexpr std::int32_t kLargeProbeRowStep = 4;
constexpr std::int64_t kLargePicturePixels = 1'000'000;
constexpr std::int32_t kProbeBand = 30;

// Writes the lines of ScanLines into `lines`, made for them.
void TakeScanLines(const ImageBuffer& binary, std::int32_t turn, std::int32_t step,
                   ImageBuffer& lines, const ReadStop* stop) {
  const std::int32_t length = lines.width;
  const std::int32_t count = lines.height;
  StopMeter meter(stop);
  const auto pixelStride = static_cast<std::ptrdiff_t>(binary.stride);
  for (std::int32_t k = 0; k < count; ++k) {
    meter.Add(length);
    std::uint8_t* row =
        lines.pixels + static_cast<std::size_t>(k) * static_cast<std::size_t>(lines.stride);
    const std::int32_t line = k * step + step / 2;
    // Where the line starts in the raster and how far one pixel along it moves (see Turned).
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::ptrdiff_t advance = 3;
    switch (turn) {
      case 90:
        x0 = binary.width - 1 - line;
        advance = pixelStride;
        break;
      case 180:
        x0 = binary.width - 1;
        y0 = binary.height - 1 - line;
        advance = -3;
        break;
      case 270:
        x0 = line;
        y0 = binary.height - 1;
        advance = -pixelStride;
        break;
      default:
        y0 = line;
        break;
    }
    const std::uint8_t* from =
        binary.pixels + static_cast<std::size_t>(y0) * static_cast<std::size_t>(binary.stride) +
        3 * static_cast<std::size_t>(x0);
    for (std::int32_t x = 0; x < length; ++x, from += advance) {
      std::memcpy(row + 3 * static_cast<std::size_t>(x), from, 3);
    }
  }
}

// Every `step`-th scan line of `binary` turned by `turn`, one line a row: the rows a pass on the
// turned copy would scan at that step, without turning the whole raster.
ImageBuffer ScanLines(const ImageBuffer& binary, std::int32_t turn, std::int32_t step,
                      const ReadStop* stop) {
  const bool columns = turn == 90 || turn == 270;
  const std::int32_t length = columns ? binary.height : binary.width;
  const std::int32_t across = columns ? binary.width : binary.height;
  const std::int32_t count = std::max(1, across / step);
  const std::int64_t stride = StrideForWidth(length);
  return Filled(ImageBuffer{AllocatePixels(stride * count), length,
                            static_cast<std::int32_t>(stride), count, 1},
                [&](ImageBuffer& lines) { TakeScanLines(binary, turn, step, lines, stop); });
}

void PlainBinarize(PDF417& object, ImageBuffer& raster, std::int32_t threshold) {
  object.image = raster;
  object.image.owned = 0;
  SetThreshold(object, static_cast<std::uint8_t>(threshold));
  Binarize(object.image, object.grey, object.threshold, object.stop);
  object.image = ImageBuffer{};
}

// Adds to `stacked` the start and the stop candidates that have a candidate of their kind on
// the next row of `lines` at nearly the same place and width, as a symbol's rows give them.
// Bands of rows are scanned one by one so that a busy part cannot fill the table.
void StackedPatterns(PDF417& object, const ImageBuffer& binary,
                     std::array<std::int32_t, 2>& stacked) {
  for (std::int32_t y0 = 0; y0 < binary.height; y0 += kProbeBand) {
    object.image = binary;
    object.image.owned = 0;
    object.image.pixels += static_cast<std::size_t>(y0) * static_cast<std::size_t>(binary.stride);
    object.image.height = std::min(kProbeBand + 1, binary.height - y0);
    CollectCandidates(object.Reader(), object.candidateTable, 1);
    const auto count = static_cast<std::size_t>(object.candidateTable.candidateCount);
    const auto& table = object.candidateTable.candidates;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t width = table[i].lastX - table[i].firstX;
      const std::int32_t slack = 2 + width / 8;
      for (std::size_t j = i + 1; j < count; ++j) {
        if (table[j].firstY == table[i].firstY) continue;
        if (table[j].firstY > table[i].firstY + 1) break;
        if (table[j].kind == table[i].kind &&
            std::abs(table[j].firstX - table[i].firstX) <= slack &&
            std::abs(table[j].lastX - table[i].lastX) <= slack) {
          ++stacked[table[i].kind];
          break;
        }
      }
    }
  }
  object.image = ImageBuffer{};
}

}  // namespace

// Each binarization is judged alone and all of them together.
TurnScores ProbeTurns(const ImageBuffer& picture, std::int32_t t0, PDF417& object,
                      const ReadStop* stop) {
  TurnScores score{};
  const std::int32_t probeStep =
      static_cast<std::int64_t>(picture.width) * picture.height > kLargePicturePixels
          ? kLargeProbeRowStep
          : kProbeRowStep;
  for (std::size_t i = 0; i < kSearchTurns.size(); ++i) {
    ImageBuffer lines = ScanLines(picture, kSearchTurns[i], probeStep, stop);
    const ReleaseOnExit releaseLines{lines};
    std::array<std::int32_t, 2> all{};
    const auto judge = [&](const ImageBuffer& binary) {
      std::array<std::int32_t, 2> stacked{};
      StackedPatterns(object, binary, stacked);
      score[i] = std::max(score[i], BalancedStacks(stacked));
      all[0] += stacked[0];
      all[1] += stacked[1];
    };
    {
      ImageBuffer local = TransformedCopy(lines, RasterTransform{}, nullptr, stop);
      const ReleaseOnExit releaseLocal{local};
      LocalBinarizeAlongRows(lines, local, kLineLocalRadii, kLocalOffset, judge, stop);
    }
    PlainBinarize(object, lines, ClampThreshold(t0));
    judge(lines);
    score[i] = std::max(score[i], BalancedStacks(all));
  }
  return score;
}

std::int32_t BalancedStacks(const std::array<std::int32_t, 2>& stacked) {
  const std::int32_t fewer = std::min(stacked[0], stacked[1]);
  const std::int32_t more = std::max(stacked[0], stacked[1]);
  return 2 * more > kMaxStackImbalance * fewer ? 0 : fewer;
}

std::array<std::size_t, kSearchTurns.size()> TurnOrder(const TurnScores& scores) {
  std::array<std::size_t, kSearchTurns.size()> order{0, 1, 2, 3};
  std::stable_sort(order.begin(), order.end(),
                   [&scores](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
  return order;
}

}  // namespace kelvaro
