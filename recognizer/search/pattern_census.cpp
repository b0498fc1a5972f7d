// The pattern census: grey values of the sampled rows and columns, each line split three ways,
// its runs matched against both patterns read forwards and backwards, and every match looked for
// again on short stretches of the lines beside it.
#include "recognizer/search/pattern_census.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "recognizer/image/local_binarize.h"
#include "recognizer/locate/start_stop_patterns.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kLineStep = 9;
constexpr std::int32_t kNeighbourGap = 3;
// The quarter-turn probe's splits: a narrow local mean follows steep light, a wide one keeps the
// start pattern's bar of 8 wide modules dark, the plain threshold keeps fine modules apart.
constexpr std::array<std::int32_t, 2> kLocalRadii{20, 40};
constexpr std::size_t kSplits = kLocalRadii.size() + 1;
constexpr std::int32_t kWidestRadius = kLocalRadii.back();
// The pass's row scan takes an element up to about twice off its share of the first bar.
constexpr std::int32_t kTolerancePercent = 49;
// Light-on-dark patterns of each kind, stacked, that make an inverted symbol worth a copy.
constexpr std::int32_t kMinInvertedOfEachKind = 2;
constexpr std::int32_t kShortestInvertedBar = 7;
// A side of a symbol: a stacked pattern found again on this many sampled lines in a row (shadow
// and blur break a photo's side into pieces, mostly shorter).
constexpr std::int32_t kSideLines = 3;

struct Hit {
  std::uint8_t split = 0;
  std::uint8_t reversed = 0;
  std::uint8_t kind = 0;
  std::uint8_t inverted = 0;  // light bars on dark: the pattern's first bar a light run
  std::int32_t first = 0;     // pixels along the line, whichever way it was read
  std::int32_t last = 0;
};

// The elements of the run from edges[k] on, stepping by `step` runs, against `modules`, each
// measured against the first bar's module width.
bool MatchesPattern(const std::int32_t* edges, std::ptrdiff_t k, std::ptrdiff_t step,
                    std::span<const std::int32_t> modules) {
  const auto length = [edges](std::ptrdiff_t i) {
    return static_cast<std::int64_t>(edges[i + 1] - edges[i]);
  };
  const std::int64_t bar = length(k);
  for (std::size_t i = 1; i < modules.size(); ++i) {
    const std::int64_t a = length(k + static_cast<std::ptrdiff_t>(i) * step) * modules[0];
    const std::int64_t b = bar * modules[i];
    if (100 * a < kTolerancePercent * b || kTolerancePercent * a > 100 * b) return false;
  }
  return true;
}

// Room for `n` values that grows and is never cleared: each line writes what it reads.
template <typename T>
class Scratch {
 public:
  T* Hold(std::size_t n) {
    if (n > size_) {
      data_ = std::make_unique_for_overwrite<T[]>(n);
      size_ = n;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

// Pieces of a line between the stop's polls: a line may be millions of pixels long.
constexpr std::int32_t kPiece = static_cast<std::int32_t>(StopMeter::kPollWork);

// Splits lines and finds the patterns on them; the buffers are kept from line to line.
class LineScanner {
 public:
  LineScanner(std::int32_t threshold, StopMeter& meter) : threshold_(threshold), meter_(meter) {}

  // Appends the patterns on `grey` (its first pixel at `origin` along the line) by each split
  // from `firstSplit` to `lastSplit`.
  void Scan(std::span<const std::uint8_t> grey, std::int32_t origin, std::size_t firstSplit,
            std::size_t lastSplit, std::vector<Hit>& hits, bool withInverted = false) {
    withInverted_ = withInverted;
    const auto length = static_cast<std::int32_t>(grey.size());
    if (length < 2) return;
    const auto n = grey.size();
    std::uint32_t* sums = sums_.Hold(n + 1);
    dark_.Hold(n);
    edges_.Hold(n + 1);
    // Unsigned running sums wrap on a line of millions of bright pixels, but a window's sum (at
    // most 81 pixels of 255) is exact modulo 2^32, so the differences below are.
    sums[0] = 0;
    for (std::size_t from = 0; from < n; from += kPiece) {
      const std::size_t to = std::min(n, from + kPiece);
      for (std::size_t x = from; x < to; ++x) sums[x + 1] = sums[x] + grey[x];
      meter_.Add(static_cast<std::int64_t>(to - from));
    }
    for (std::size_t s = firstSplit; s <= lastSplit; ++s) {
      Split(grey, s);
      FindPatterns(length, static_cast<std::uint8_t>(s), origin, hits);
    }
  }

 private:
  void Split(std::span<const std::uint8_t> grey, std::size_t s) {
    const auto length = static_cast<std::int32_t>(grey.size());
    std::uint8_t* dark = dark_.Hold(grey.size());
    if (s == kLocalRadii.size()) {
      const std::int32_t t = threshold_;
      for (std::int32_t from = 0; from < length; from += kPiece) {
        const std::int32_t to = std::min(length, from + kPiece);
        for (std::int32_t x = from; x < to; ++x) dark[x] = grey[static_cast<std::size_t>(x)] <= t;
        meter_.Add(to - from);
      }
      return;
    }
    const std::int32_t radius = kLocalRadii[s];
    const std::uint32_t* sums = sums_.Hold(grey.size() + 1);
    const auto window = [sums](std::int32_t x0, std::int32_t x1) {
      return static_cast<std::int32_t>(sums[x1] - sums[x0]);
    };
    const auto clipped = [&](std::int32_t x) {
      const std::int32_t x0 = std::max(0, x - radius);
      const std::int32_t x1 = std::min(length, x + radius + 1);
      dark[x] = (grey[static_cast<std::size_t>(x)] + kLocalOffset) * (x1 - x0) <= window(x0, x1);
    };
    // Away from the ends the window is whole, so its bounds need no clipping.
    const std::int32_t interiorBegin = std::min(length, radius);
    const std::int32_t interiorEnd = std::max(interiorBegin, length - radius - 1);
    for (std::int32_t x = 0; x < interiorBegin; ++x) clipped(x);
    const std::int32_t span = 2 * radius + 1;
    for (std::int32_t from = interiorBegin; from < interiorEnd; from += kPiece) {
      const std::int32_t to = std::min(interiorEnd, from + kPiece);
      for (std::int32_t x = from; x < to; ++x) {
        dark[x] = (grey[static_cast<std::size_t>(x)] + kLocalOffset) * span <=
                  window(x - radius, x + radius + 1);
      }
      meter_.Add(to - from);
    }
    for (std::int32_t x = interiorEnd; x < length; ++x) clipped(x);
  }

  // The patterns on the first `length` values of the split.
  void FindPatterns(std::int32_t length, std::uint8_t split, std::int32_t origin,
                    std::vector<Hit>& hits) {
    const auto n = static_cast<std::size_t>(length);
    const std::uint8_t* dark = dark_.Hold(n);
    std::int32_t* edges = edges_.Hold(n + 1);
    // Where each run begins: eight pixels compared at once, as most of a line keeps its colour.
    std::ptrdiff_t runs = 1;
    edges[0] = 0;
    std::int32_t x = 1;
    if constexpr (std::endian::native == std::endian::little) {
      while (x + 8 <= length) {
        const std::int32_t pieceStart = x;
        const std::int32_t pieceEnd = x + std::min(kPiece, length - x);
        for (; x + 8 <= pieceEnd; x += 8) {
          std::uint64_t here = 0;
          std::uint64_t before = 0;
          std::memcpy(&here, dark + x, 8);
          std::memcpy(&before, dark + x - 1, 8);
          for (std::uint64_t change = here ^ before; change != 0; change &= change - 1) {
            edges[runs++] = x + std::countr_zero(change) / 8;
          }
        }
        meter_.Add(x - pieceStart);
      }
    }
    for (; x < length; ++x) {
      edges[runs] = x;
      runs += dark[x] != dark[x - 1];
    }
    edges[runs] = length;
    const auto at = [&](std::ptrdiff_t k) { return origin + edges[k]; };
    // Dark runs as the first bar, then, at the plain threshold alone, light ones for
    // light-on-dark print.
    for (const std::uint8_t inverted : {std::uint8_t{0}, std::uint8_t{1}}) {
      if (inverted != 0 && (!withInverted_ || split != kLocalRadii.size())) break;
      for (std::ptrdiff_t k = (dark[0] != 0) != (inverted != 0) ? 0 : 1; k < runs; k += 2) {
        // The wide bar of 8 or 7 modules is some pixels long wherever the passes could read it.
        if (inverted != 0 && edges[k + 1] - edges[k] < kShortestInvertedBar) continue;
        meter_.Add(2);
        const auto tryKind = [&](std::span<const std::int32_t> modules, std::uint8_t kind) {
          const auto count = static_cast<std::ptrdiff_t>(modules.size());
          if (k + count <= runs && MatchesPattern(edges, k, 1, modules)) {
            hits.push_back(Hit{split, 0, kind, inverted, at(k), at(k + count) - 1});
          }
          if (k - count + 1 >= 0 && MatchesPattern(edges, k, -1, modules)) {
            hits.push_back(Hit{split, 1, kind, inverted, at(k - count + 1), at(k + 1) - 1});
          }
        };
        tryKind(kStartModules, 0);
        tryKind(kStopModules, 1);
      }
    }
  }

  std::int32_t threshold_;
  bool withInverted_ = false;
  StopMeter& meter_;
  Scratch<std::uint32_t> sums_;
  Scratch<std::uint8_t> dark_;
  Scratch<std::int32_t> edges_;
};

std::uint8_t Grey(const std::uint8_t* p) {
  // The grey weights in 1/256: near enough for a census, and cheap.
  return static_cast<std::uint8_t>((57 * p[0] + 181 * p[1] + 18 * p[2]) >> 8);
}

// Per split, turn and kind: the patterns stacked.
using SplitCounts =
    std::array<std::array<std::array<std::int32_t, 2>, kCensusTurns.size()>, kSplits>;

// The counts of the split that stacks most in `turn`: each split judged alone, as the probe does,
// as a symbol's two sides stack about alike.
std::array<std::int32_t, 2> BestSplit(const SplitCounts& stacked, std::size_t turn) {
  std::array<std::int32_t, 2> chosen{};
  std::int64_t best = -1;
  for (std::size_t s = 0; s < kSplits; ++s) {
    const auto& counts = stacked[s][turn];
    // 64 bits: a large picture of many rows stacks far more than 21,474 of a kind.
    const std::int64_t score =
        std::int64_t{std::min(counts[0], counts[1])} * 100000 + counts[0] + counts[1];
    if (score > best) {
      best = score;
      chosen = counts;
    }
  }
  return chosen;
}

struct Tally {
  SplitCounts stacked{};
  std::array<std::vector<double>, kCensusTurns.size()> shifts;
  std::array<bool, kCensusTurns.size()> chained{};
  std::array<std::array<std::int32_t, 2>, kCensusTurns.size()> inverted{};
  std::array<std::array<std::int32_t, 2>, kCensusTurns.size()> sides{};
  std::vector<PatternCensus::Stacked> places;
};

// The same pattern on two sampled lines one step apart: a side of a symbol, even at 45°. The
// first of `before` that shows it, or before.end().
std::vector<Hit>::const_iterator ChainedTo(const Hit& p, const std::vector<Hit>& before) {
  const std::int32_t slack = 2 + kLineStep + (p.last - p.first) / 8;
  return std::find_if(before.begin(), before.end(), [&](const Hit& q) {
    return q.kind == p.kind && q.reversed == p.reversed && q.inverted == p.inverted &&
           std::abs(q.first - p.first) <= slack && std::abs(q.last - p.last) <= slack;
  });
}

bool Chained(const Hit& p, const std::vector<Hit>& before) {
  return ChainedTo(p, before) != before.end();
}

// Rows (`columns` false) or columns of the raster as lines of grey values.
class Lines {
 public:
  Lines(const RasterView& raster, bool columns) : raster_(raster), columns_(columns) {}

  std::int32_t Count() const { return columns_ ? raster_.width : raster_.height; }
  bool Columns() const { return columns_; }
  std::int32_t Length() const { return columns_ ? raster_.height : raster_.width; }

  // Pixels [from, to) of line `index` into `grey`.
  void Read(std::int32_t index, std::int32_t from, std::int32_t to,
            std::vector<std::uint8_t>& grey) const {
    grey.resize(static_cast<std::size_t>(to - from));
    const auto stride = static_cast<std::ptrdiff_t>(raster_.stride);
    const std::uint8_t* p =
        columns_ ? raster_.pixels + from * stride + 3 * static_cast<std::ptrdiff_t>(index)
                 : raster_.pixels + index * stride + 3 * static_cast<std::ptrdiff_t>(from);
    const std::ptrdiff_t advance = columns_ ? stride : 3;
    for (std::size_t i = 0; i < grey.size(); ++i, p += advance) grey[i] = Grey(p);
  }

  // Lines first, first + step, … whole, one after another in `grey`: the raster read row by row
  // whichever way the lines run, as scattered reads down the columns would wait on memory.
  void ReadEvery(std::int32_t first, std::int32_t step, std::vector<std::uint8_t>& grey,
                 StopMeter& meter) const {
    const std::int32_t count = first < Count() ? (Count() - 1 - first) / step + 1 : 0;
    const auto length = static_cast<std::size_t>(Length());
    grey.resize(static_cast<std::size_t>(count) * length);
    const auto rowAt = [this](std::int32_t y) {
      return raster_.pixels + static_cast<std::ptrdiff_t>(y) * raster_.stride;
    };
    if (!columns_) {
      for (std::int32_t k = 0; k < count; ++k) {
        const std::uint8_t* p = rowAt(first + k * step);
        std::uint8_t* out = grey.data() + static_cast<std::size_t>(k) * length;
        for (std::size_t x = 0; x < length; ++x, p += 3) out[x] = Grey(p);
        meter.Add(static_cast<std::int64_t>(length));
      }
      return;
    }
    for (std::size_t y = 0; y < length; ++y) {
      const std::uint8_t* p = rowAt(static_cast<std::int32_t>(y)) + 3 * first;
      for (std::int32_t k = 0; k < count; ++k, p += 3 * step) {
        grey[static_cast<std::size_t>(k) * length + y] = Grey(p);
      }
      meter.Add(count);
    }
  }

 private:
  const RasterView& raster_;
  bool columns_;
};

// The middle of pattern `p` on line `index`, in the raster's coordinates.
RealPoint Middle(const Lines& lines, std::int32_t index, const Hit& p) {
  const double along = (p.first + p.last) / 2.0;
  return lines.Columns() ? RealPoint{index * 1.0, along} : RealPoint{along, index * 1.0};
}

// Scans every kLineStep-th line; each pattern found counts as stacked when a line kNeighbourGap
// to either side shows it too. `forwardTurn` and `backwardTurn` index kCensusTurns for the two
// ways along the lines.
void CountStacked(const Lines& lines, LineScanner& scanner, std::size_t forwardTurn,
                  std::size_t backwardTurn, std::span<const Quad> covered, Tally& tally,
                  StopMeter& meter) {
  std::vector<std::uint8_t> grey;
  std::vector<Hit> hits;
  std::vector<Hit> near;
  const std::int32_t length = lines.Length();
  std::vector<Hit> stackedBefore;  // on the sampled line before
  std::vector<Hit> stackedHere;
  // Per stacked pattern: on how many sampled lines in a row its chain has come so far, and
  // whether a pattern of the next line took that chain on already (a fork is no side of its own).
  std::vector<std::int32_t> chainBefore;
  std::vector<std::int32_t> chainHere;
  std::vector<bool> continued;
  std::vector<Hit> invertedBefore;
  std::vector<Hit> invertedHere;
  std::vector<std::uint8_t> sampled;
  lines.ReadEvery(kLineStep / 2, kLineStep, sampled, meter);
  for (std::int32_t index = kLineStep / 2; index < lines.Count(); index += kLineStep) {
    const auto line = static_cast<std::size_t>(index / kLineStep);
    grey.assign(
        sampled.begin() + static_cast<std::ptrdiff_t>(line * static_cast<std::size_t>(length)),
        sampled.begin() +
            static_cast<std::ptrdiff_t>((line + 1) * static_cast<std::size_t>(length)));
    hits.clear();
    scanner.Scan(grey, 0, 0, kSplits - 1, hits, true);
    if (!covered.empty()) {
      const auto isCovered = [&](const Hit& p) {
        const RealPoint middle = Middle(lines, index, p);
        return std::any_of(covered.begin(), covered.end(),
                           [&](const Quad& q) { return Inside(q, middle); });
      };
      hits.erase(std::remove_if(hits.begin(), hits.end(), isCovered), hits.end());
    }
    std::swap(stackedBefore, stackedHere);
    stackedHere.clear();
    std::swap(chainBefore, chainHere);
    chainHere.clear();
    continued.assign(stackedBefore.size(), false);
    std::swap(invertedBefore, invertedHere);
    invertedHere.clear();
    for (const Hit& p : hits) {
      // Light on dark: found again on the sampled line before, with no look beside the line, so
      // that a picture without such print pays for little more than the matching.
      if (p.inverted != 0) {
        if (Chained(p, invertedBefore)) {
          ++tally.inverted[p.reversed != 0 ? backwardTurn : forwardTurn][p.kind];
        }
        invertedHere.push_back(p);
        continue;
      }
      const std::int32_t slack = 2 + kNeighbourGap + (p.last - p.first) / 8;
      const std::int32_t from = std::max(0, p.first - slack - kWidestRadius - 1);
      const std::int32_t to = std::min(length, p.last + slack + kWidestRadius + 2);
      // Another split's match at the same place was found beside the line already: the same
      // pattern, split alike.
      const auto twin = std::find_if(stackedHere.begin(), stackedHere.end(), [&](const Hit& q) {
        return q.kind == p.kind && q.reversed == p.reversed && q.inverted == p.inverted &&
               std::abs(q.first - p.first) <= 2 && std::abs(q.last - p.last) <= 2;
      });
      // The neighbour after the line first, the one before only when that one does not show
      // the pattern: a symbol's lines mostly show it on both.
      bool found = twin != stackedHere.end();
      double shift = 0.0;
      for (const std::int32_t side : {kNeighbourGap, -kNeighbourGap}) {
        if (found) break;
        const std::int32_t neighbour = index + side;
        if (neighbour < 0 || neighbour >= lines.Count()) continue;
        lines.Read(neighbour, from, to, grey);
        near.clear();
        scanner.Scan(grey, from, p.split, p.split, near);
        const auto same = std::find_if(near.begin(), near.end(), [&](const Hit& q) {
          return q.kind == p.kind && q.reversed == p.reversed && q.inverted == p.inverted &&
                 std::abs(q.first - p.first) <= slack && std::abs(q.last - p.last) <= slack;
        });
        if (same == near.end()) continue;
        found = true;
        shift = (same->first + same->last - p.first - p.last) / (2.0 * side);
        break;
      }
      if (!found) continue;
      const std::size_t turn = p.reversed != 0 ? backwardTurn : forwardTurn;
      ++tally.stacked[p.split][turn][p.kind];
      tally.places.push_back(
          {Middle(lines, index, p), p.split, static_cast<std::uint8_t>(turn), p.kind});
      const auto link = ChainedTo(p, stackedBefore);
      if (link != stackedBefore.end()) tally.chained[turn] = true;
      if (twin != stackedHere.end()) continue;  // its shift is counted once
      std::int32_t chain = 1;
      if (link != stackedBefore.end()) {
        const auto at = static_cast<std::size_t>(link - stackedBefore.begin());
        chain = chainBefore[at] + 1;
        if (chain == kSideLines && !continued[at]) ++tally.sides[turn][p.kind];
        continued[at] = true;
      }
      chainHere.push_back(chain);
      stackedHere.push_back(p);
      tally.shifts[turn].push_back(shift);
    }
  }
}

}  // namespace

PatternCensus TakePatternCensus(const RasterView& raster, std::int32_t threshold,
                                const ReadStop* stop) {
  return TakePatternCensus(raster, threshold, {}, stop);
}

PatternCensus TakePatternCensus(const RasterView& raster, std::int32_t threshold,
                                std::span<const Quad> covered, const ReadStop* stop) {
  PatternCensus census;
  if (raster.pixels == nullptr || raster.width < 2 || raster.height < 2) return census;
  StopMeter meter(stop);
  LineScanner scanner(threshold, meter);
  Tally tally;
  // Rows read left to right for the upright turn, right to left for the half turn; columns with
  // rising rows for the quarter turn, falling rows for the three-quarter turn.
  CountStacked(Lines(raster, false), scanner, 0, 2, covered, tally, meter);
  CountStacked(Lines(raster, true), scanner, 1, 3, covered, tally, meter);
  census.chained = tally.chained;
  census.inverted = tally.inverted;
  census.sides = tally.sides;
  census.places = std::move(tally.places);

  for (std::size_t turn = 0; turn < kCensusTurns.size(); ++turn) {
    census.stacked[turn] = BestSplit(tally.stacked, turn);
    std::vector<double>& shifts = tally.shifts[turn];
    if (shifts.empty()) continue;
    std::sort(shifts.begin(), shifts.end());
    const std::size_t from = shifts.size() / 4;
    const std::size_t to = std::max(from + 1, shifts.size() - shifts.size() / 4);
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += shifts[i];
    census.lean[turn] = sum / static_cast<double>(to - from);
  }
  return census;
}

bool AnyInvertedPattern(const PatternCensus& census) {
  return std::any_of(census.inverted.begin(), census.inverted.end(), [](const auto& counts) {
    return std::min(counts[0], counts[1]) >= kMinInvertedOfEachKind;
  });
}

bool AnyStackedPattern(const PatternCensus& census) {
  if (std::find(census.chained.begin(), census.chained.end(), true) != census.chained.end()) {
    return true;
  }
  return BothKindsStacked(census);
}

bool BothKindsStackedOutside(const PatternCensus& census, std::span<const Quad> covered) {
  SplitCounts stacked{};
  for (const PatternCensus::Stacked& p : census.places) {
    if (std::none_of(covered.begin(), covered.end(),
                     [&](const Quad& q) { return Inside(q, p.middle); })) {
      ++stacked[p.split][p.turn][p.kind];
    }
  }
  for (std::size_t turn = 0; turn < kCensusTurns.size(); ++turn) {
    const std::array<std::int32_t, 2> counts = BestSplit(stacked, turn);
    if (counts[0] > 0 && counts[1] > 0) return true;
  }
  return false;
}

bool TwoSymbolsShown(const PatternCensus& census) {
  return std::any_of(census.sides.begin(), census.sides.end(),
                     [](const auto& counts) { return std::min(counts[0], counts[1]) >= 2; });
}

bool BothKindsStacked(const PatternCensus& census) {
  return std::any_of(census.stacked.begin(), census.stacked.end(),
                     [](const auto& counts) { return counts[0] > 0 && counts[1] > 0; });
}

}  // namespace kelvaro
