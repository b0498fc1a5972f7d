// Row indicators: one short sample line per pixel of a fitted side into the symbol, the codeword
// next to the pattern classified in any cluster, and a vote over the rows that were read.
#include "recognizer/read/side_row_indicators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "decoder/codeword_matrix.h"
#include "decoder/ec_level.h"
#include "recognizer/locate/geometry.h"
#include "recognizer/locate/segment_sampling.h"
#include "recognizer/read/classify_codeword.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kTrustedLines = 2;
constexpr std::int32_t kRowsPerGroup = 30;  // an indicator is 30·(row div 3) + its information
// The sample line covers the indicator and most of the codeword after it.
constexpr double kSampledCodewords = 2.5;

// The information (value mod 30) most rows agree on, or -1: at least `minimumRows` rows read it,
// and more than all rows that read other information together.
std::int32_t VoteInformation(const std::array<std::int32_t, kCodewordValueCount>& lines,
                             std::int32_t minimumRows) {
  std::array<std::int32_t, kRowsPerGroup> rows{};
  std::int32_t total = 0;
  for (std::int32_t v = 0; v < kCodewordValueCount; ++v) {
    if (lines[static_cast<std::size_t>(v)] < kTrustedLines) continue;
    ++rows[static_cast<std::size_t>(v % kRowsPerGroup)];
    ++total;
  }
  const auto best = std::max_element(rows.begin(), rows.end());
  if (*best < minimumRows || 2 * *best <= total) return -1;
  return static_cast<std::int32_t>(best - rows.begin());
}

double Length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

}  // namespace

IndicatorDimensions VoteIndicatorDimensions(const IndicatorTally& tally) {
  IndicatorDimensions result;
  // Rows 0, 3, 6…: (rows − 1) div 3. Rows 1, 4, 7…: 3·level + (rows − 1) mod 3.
  const std::int32_t rowGroups = VoteInformation(tally.lines[0], 1);
  const std::int32_t levelAndRest = VoteInformation(tally.lines[1], 1);
  if (rowGroups < 0 || levelAndRest < 0) return result;
  const std::int32_t level = levelAndRest / 3;
  const std::int32_t rows = 3 * rowGroups + levelAndRest % 3 + 1;
  if (level > kMaxEcLevel || rows < 3 || rows > kMatrixRows) return result;
  // Rows 2, 5, 8…: data columns − 1; a symbol of up to five rows has only row 2 of them.
  const std::int32_t columns = VoteInformation(tally.lines[2], rows <= 5 ? 1 : 2);
  if (columns < 0) return result;
  result.columnCount = columns + 1;
  result.rowCount = rows;
  result.ecLevel = level;
  return result;
}

IndicatorTally AsLeftTally(const IndicatorTally& right) {
  IndicatorTally left;
  left.lines[0] = right.lines[1];
  left.lines[1] = right.lines[2];
  left.lines[2] = right.lines[0];
  return left;
}

bool ReadRowIndicators(const RunReader& reader, const Outline& outline, IndicatorSide side,
                       IndicatorReading& reading) {
  const RunTable& runs = reader.runs;
  reading = IndicatorReading{};
  const bool left = side == IndicatorSide::kLeft;
  // The pattern's first and last pixel at end B and at end A; the inner one borders the data.
  const std::size_t base = left ? 0 : 4;
  const auto& p = outline.edgePoints;
  const PixelPoint& innerB = p[base + (left ? 1 : 0)];
  const PixelPoint& outerB = p[base + (left ? 0 : 1)];
  const PixelPoint& innerA = p[base + (left ? 3 : 2)];
  const PixelPoint& outerA = p[base + (left ? 2 : 3)];
  const double bx = innerB.x - outerB.x, by = innerB.y - outerB.y;
  const double ax = innerA.x - outerA.x, ay = innerA.y - outerA.y;
  const double lengthB = Length(bx, by);
  const double lengthA = Length(ax, ay);
  if (lengthB < 1.0 || lengthA < 1.0) return false;
  const double ux = bx / lengthB + ax / lengthA;
  const double uy = by / lengthB + ay / lengthA;
  const double u = Length(ux, uy);
  if (u < 1.0) return false;  // the two ends point apart
  // Outer to inner pixel of the pattern points into the symbol on both sides.
  reading.rowDirection = {ux / u, uy / u};
  // First to last pixel of a pattern: its 17 or 18 modules less one pixel.
  const double reach = ((lengthB + lengthA) / 2.0 + 1.0) * kSampledCodewords;

  const Line edge = LineThroughPoints(innerB.x, innerB.y, innerA.x, innerA.y);
  const bool xMajor = edge.orientation == 1;
  const std::int32_t from = xMajor ? innerB.x : innerB.y;
  const std::int32_t to = xMajor ? innerA.x : innerA.y;
  const std::int32_t step = to >= from ? 1 : -1;

  IndicatorTally tally;
  std::vector<double> lengths;
  for (std::int32_t t = from;; t += step) {
    const double minor = edge.slope * t + edge.intercept;
    const double xs = xMajor ? t : minor;
    const double ys = xMajor ? minor : t;
    const double xe = xs + reading.rowDirection.x * reach;
    const double ye = ys + reading.rowDirection.y * reach;
    const Line along = LineThroughPoints(xs, ys, xe, ye);
    SampleSegmentRuns(reader, xs, ys, xe, ye, along);
    // Sample 0 is one step before the edge: normally in the pattern, the tail of the start
    // pattern's last space or the stop pattern's first bar. The right indicator is read backward.
    const bool patternFirst = runs.runCount > 0 && (runs.runDark[0] != 0) != left;
    const std::int32_t first = patternFirst ? 1 : 0;
    if (runs.runCount >= first + kCodewordElements + 1) {
      std::array<std::int32_t, kCodewordElements> widths{};
      std::int32_t sum = 0;
      for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::size_t run = static_cast<std::size_t>(first) + i;
        widths[left ? i : widths.size() - 1 - i] = runs.runLengths[run];
        sum += runs.runLengths[run];
      }
      for (std::int32_t cluster = 1; cluster <= kClusterCount; ++cluster) {
        const std::int32_t value = ClassifyCodeword(cluster, widths);
        if (value < 0) continue;
        ++tally.lines[static_cast<std::size_t>(cluster - 1)][static_cast<std::size_t>(value)];
        lengths.push_back(sum * std::sqrt(1.0 + along.slope * along.slope));
        break;
      }
    }
    if (t == to) break;
  }
  if (lengths.empty()) return false;
  // The mean of the middle half: each length is whole samples, and the placed side lies as many
  // codewords away as the symbol is wide, so the fraction counts; misread lengths stay out.
  std::sort(lengths.begin(), lengths.end());
  const std::size_t low = lengths.size() / 4;
  const std::size_t high = lengths.size() - lengths.size() / 4;
  double sum = 0.0;
  for (std::size_t i = low; i < high; ++i) sum += lengths[i];
  reading.codewordLength = sum / static_cast<double>(high - low);
  reading.dimensions = VoteIndicatorDimensions(left ? tally : AsLeftTally(tally));
  return true;
}

}  // namespace kelvaro
