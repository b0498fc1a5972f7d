// The tilt probe: scan lines sampled across and along the picture and binarized as they are
// taken, then reversed for the opposite direction; only the lines, never a turned picture.
#include "recognizer/search/angle_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "recognizer/image/rotate_upright.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

namespace {

// The lines come in groups of four, 4 px apart: a group inside a symbol crosses its start and
// stop patterns on every line. Groups lie a sixteenth of the picture's smaller side apart (24 to
// 64 px), so that a symbol an eighth of it high holds a group, and the probe scans few rows.
constexpr std::int32_t kLineStep = 4;
constexpr std::int32_t kGroupLines = 6;
constexpr std::int32_t kGroupParts = 16;
constexpr std::int32_t kFinestGroupStep = 24;
constexpr std::int32_t kCoarsestGroupStep = 64;
// A symbol's two sides chain about alike; at most 5 of one kind to 2 of the other.
constexpr std::int32_t kMaxImbalance = 5;
// A chain spans at least four lines: enough to measure its lean.
constexpr std::int32_t kMinLinks = 3;

struct OwnedLines {
  ImageBuffer buffer{};
  explicit OwnedLines(ImageBuffer b) : buffer(b) {}
  OwnedLines(const OwnedLines&) = delete;
  OwnedLines& operator=(const OwnedLines&) = delete;
  ~OwnedLines() { ReleaseImageBuffer(buffer); }
};

// The groups of rows of the copy turned by `degrees`, `groupStep` apart, black or white at
// `threshold`, sampled at the nearest pixel; white beyond the raster.
ImageBuffer AngledLines(const ImageBuffer& raster, double degrees, std::int32_t groupStep,
                        std::int32_t threshold, StopMeter& meter) {
  const PixelPoint size = RotatedSize(raster.width, raster.height, degrees);
  const Homography map = RotationToSource(raster.width, raster.height, degrees);
  const std::int32_t count = std::max(1, size.y / groupStep) * kGroupLines;
  const std::int32_t limit = 256 * threshold + 255;
  const std::int64_t stride = StrideForWidth(size.x);
  return Filled(
      ImageBuffer{AllocatePixels(stride * count), size.x, static_cast<std::int32_t>(stride), count,
                  1},
      [&](ImageBuffer& lines) {
        std::memset(lines.pixels, 255, static_cast<std::size_t>(stride * count));
        for (std::int32_t k = 0; k < count; ++k) {
          meter.Add(size.x);
          std::uint8_t* row =
              lines.pixels + static_cast<std::size_t>(k) * static_cast<std::size_t>(lines.stride);
          const double y = (k / kGroupLines) * groupStep + (k % kGroupLines) * kLineStep;
          // Along a row the source point moves by the map's first column; +0.5 rounds to nearest.
          // Only the stretch of the row over the raster is sampled.
          const double sx0 = map[1] * y + map[2] + 0.5;
          const double sy0 = map[4] * y + map[5] + 0.5;
          double from = 0.0;
          double to = size.x;
          const auto clip = [&from, &to](double start, double slope, double end) {
            if (std::abs(slope) < 1e-12) {
              if (start < 0.0 || start >= end) to = from;
              return;
            }
            const double a = (0.0 - start) / slope;
            const double b = (end - start) / slope;
            from = std::max(from, std::min(a, b));
            to = std::min(to, std::max(a, b));
          };
          clip(sx0, map[0], raster.width);
          clip(sy0, map[3], raster.height);
          for (auto x = static_cast<std::int32_t>(std::max(0.0, std::ceil(from))); x < to; ++x) {
            const double sx = sx0 + x * map[0];
            const double sy = sy0 + x * map[3];
            if (sx < 0.0 || sy < 0.0 || sx >= raster.width || sy >= raster.height) continue;
            const auto px = static_cast<std::size_t>(sx);
            const auto py = static_cast<std::size_t>(sy);
            const std::uint8_t* p =
                raster.pixels + py * static_cast<std::size_t>(raster.stride) + 3 * px;
            // The grey weights in 1/256: near enough for a probe, and cheap.
            if (57 * p[0] + 181 * p[1] + 18 * p[2] <= limit) {
              std::memset(row + 3 * static_cast<std::size_t>(x), 0, 3);
            }
          }
        }
      });
}

void ReverseRows(ImageBuffer& lines, StopMeter& meter) {
  for (std::int32_t k = 0; k < lines.height; ++k) {
    meter.Add(lines.width);
    std::uint8_t* row =
        lines.pixels + static_cast<std::size_t>(k) * static_cast<std::size_t>(lines.stride);
    for (std::int32_t a = 0, b = lines.width - 1; a < b; ++a, --b) {
      std::swap_ranges(row + 3 * static_cast<std::size_t>(a),
                       row + 3 * static_cast<std::size_t>(a) + 3,
                       row + 3 * static_cast<std::size_t>(b));
    }
  }
}

// The chains on `lines`: a pattern found on several lines in a row at nearly the same width and
// place. Each chain adds its lean (the tangent of the symbol's tilt against the lines' normal)
// to `leans` and counts for its kind. Bands of lines are scanned one by one so that a busy part
// cannot fill the table.
void Chains(PDF417& object, const ImageBuffer& lines, std::array<std::int32_t, 2>& chains,
            std::vector<double>& leans) {
  for (std::int32_t y0 = 0; y0 < lines.height; y0 += kGroupLines) {
    object.image = lines;
    object.image.owned = 0;
    object.image.pixels += static_cast<std::size_t>(y0) * static_cast<std::size_t>(lines.stride);
    object.image.height = kGroupLines;
    CollectCandidates(object.Reader(), object.candidateTable, 1);
    const auto count = static_cast<std::size_t>(object.candidateTable.candidateCount);
    const auto& table = object.candidateTable.candidates;
    std::array<bool, kMaxCandidates> taken{};
    for (std::size_t i = 0; i < count; ++i) {
      if (taken[i]) continue;
      std::size_t last = i;
      std::int32_t links = 0;
      for (std::size_t j = i + 1; j < count; ++j) {
        const PatternCandidate& a = table[last];
        const PatternCandidate& b = table[j];
        if (b.firstY <= a.firstY) continue;
        if (b.firstY > a.firstY + 1) break;
        const std::int32_t slack = 2 + (a.lastX - a.firstX) / 8;
        if (taken[j] || b.kind != a.kind || std::abs(b.firstX - a.firstX) > slack ||
            std::abs(b.lastX - a.lastX) > slack) {
          continue;
        }
        taken[j] = true;
        last = j;
        ++links;
      }
      if (links < kMinLinks) continue;
      chains[table[i].kind] += links;
      const double shift =
          (table[last].firstX + table[last].lastX - table[i].firstX - table[i].lastX) / 2.0;
      // Weighed by its links: a long chain measures its lean better.
      leans.insert(leans.end(), static_cast<std::size_t>(links), shift / (links * kLineStep));
    }
  }
  object.image = ImageBuffer{};
}

// Halfway between ink and paper: between the darkest and the lightest twentieth of the pixels
// on every `step`-th row. A picture-wide threshold set for paper far brighter than the ink merges
// the thin spaces of a tilted, blurred symbol.
std::int32_t InkPaperMiddle(const ImageBuffer& raster, std::int32_t step, StopMeter& meter) {
  std::array<std::int64_t, 256> histogram{};
  std::int64_t total = 0;
  for (std::int32_t y = step / 2; y < raster.height; y += step) {
    const std::uint8_t* p =
        raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride);
    for (std::int32_t x = 0; x < raster.width; ++x, p += 3) {
      ++histogram[static_cast<std::size_t>((57 * p[0] + 181 * p[1] + 18 * p[2]) >> 8)];
    }
    total += raster.width;
    meter.Add(raster.width);
  }
  const auto level = [&histogram](std::int64_t rank) {
    std::int64_t below = 0;
    for (std::size_t g = 0; g < histogram.size(); ++g) {
      below += histogram[g];
      if (below > rank) return static_cast<std::int32_t>(g);
    }
    return 255;
  };
  return (level(total / 20) + level(total - 1 - total / 20)) / 2;
}

// The best of the four directions of the lines of the copy turned by `frame`: the turn that
// makes its chains upright, relative to the frame, and their support.
TiltEstimate Measure(PDF417& object, const ImageBuffer& raster, double frame,
                     std::int32_t groupStep, std::int32_t threshold) {
  TiltEstimate estimate;
  std::vector<double> leans;
  for (double quarter : {0.0, 90.0}) {
    OwnedLines lines(AngledLines(raster, frame + quarter, groupStep, threshold, object.stop));
    for (bool reversed : {false, true}) {
      if (reversed) ReverseRows(lines.buffer, object.stop);
      std::array<std::int32_t, 2> chains{};
      std::vector<double> found;
      Chains(object, lines.buffer, chains, found);
      const std::int32_t fewer = std::min(chains[0], chains[1]);
      const std::int32_t more = std::max(chains[0], chains[1]);
      const std::int32_t support = 2 * more > kMaxImbalance * fewer ? 0 : fewer;
      if (support <= estimate.support) continue;
      estimate.support = support;
      leans = std::move(found);
      // Reversing the lines alone mirrors them; the lean of the turned symbol is the opposite.
      if (reversed) {
        for (double& lean : leans) lean = -lean;
      }
    }
  }
  if (estimate.support == 0) return estimate;
  // The median lean: a few chains of texture beside the symbol do not move it. Columns leaning
  // right as the lines go on are undone by a turn the other way.
  std::nth_element(leans.begin(), leans.begin() + static_cast<std::ptrdiff_t>(leans.size() / 2),
                   leans.end());
  estimate.angle = -std::atan(leans[leans.size() / 2]) * 180.0 / std::numbers::pi;
  return estimate;
}

}  // namespace

TiltEstimate EstimateTilt(const ImageBuffer& raster, const ReadStop* stop) {
  if (raster.pixels == nullptr || raster.width < 2 || raster.height < 2) return {};
  const std::int32_t step = std::clamp(std::min(raster.width, raster.height) / kGroupParts,
                                       kFinestGroupStep, kCoarsestGroupStep);
  auto object = std::make_unique<PDF417>();
  object->stop = StopMeter(stop);
  const std::int32_t threshold = InkPaperMiddle(raster, step, object->stop);
  // Lines along and across the picture see a symbol tilted up to about 35°; halfway between
  // them, lines see those tilted near 45°.
  TiltEstimate coarse = Measure(*object, raster, 0.0, step, threshold);
  const TiltEstimate diagonal = Measure(*object, raster, 45.0, step, threshold);
  if (diagonal.support > coarse.support) coarse = {45.0 + diagonal.angle, diagonal.support};
  if (coarse.support == 0 || std::abs(coarse.angle) < 1.0) return coarse;
  // Lines across a tilted symbol see its patterns stretched and lean by whole pixels; lines
  // turned by the first estimate see them nearly upright and measure what is left.
  const TiltEstimate fine = Measure(*object, raster, coarse.angle, step, threshold);
  if (fine.support == 0) return coarse;
  return {coarse.angle + fine.angle, fine.support};
}

}  // namespace kelvaro
