// Row indicator voting: tallies of the three quantities the indicators carry, the placement of
// each read row by its own indicators, and the merge of rows read more than once.
#include "recognizer/read/row_indicator_vote.h"

#include <algorithm>

#include "decoder/codeword_matrix.h"
#include "decoder/ec_level.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kGroups = 30;  // an indicator is 30·(r div 3) + a quantity below 30
constexpr std::int32_t kMinRows = 3;

// What an indicator carries, by cluster (row mod 3) and side.
enum Quantity : std::int32_t { kRowsHigh = 0, kLevelAndRowsLow = 1, kColumns = 2 };

constexpr Quantity QuantityOf(std::int32_t cluster, bool right) {
  // Left: rows, level, columns for clusters 0, 3, 6; the right side is one step behind.
  return static_cast<Quantity>((cluster + (right ? 2 : 0)) % 3);
}

bool IsIndicator(std::int32_t value) {
  return value >= 0 && value < kGroups * kGroups;
}

struct Tally {
  std::array<std::int32_t, kGroups> votes{};

  // The value with the most votes, or -1 when there is none or a tie.
  std::int32_t Winner() const {
    const auto best = std::max_element(votes.begin(), votes.end());
    if (*best == 0 || std::count(votes.begin(), votes.end(), *best) > 1) return -1;
    return static_cast<std::int32_t>(best - votes.begin());
  }
};

// The row numbers one indicator allows: its row group and the clusters whose quantity matches.
struct Reading {
  std::int32_t group = -1;
  std::uint32_t clusters = 0;  // bit K set: cluster K fits the vote
};

Reading Read(std::int32_t value, bool right, const std::array<std::int32_t, 3>& expected) {
  Reading reading;
  if (!IsIndicator(value)) return reading;
  reading.group = value / kGroups;
  for (std::int32_t cluster = 0; cluster < 3; ++cluster) {
    if (expected[static_cast<std::size_t>(QuantityOf(cluster, right))] == value % kGroups) {
      reading.clusters |= 1u << cluster;
    }
  }
  return reading;
}

// The symbol row of read row i from its two indicators, or -1.
std::int32_t RowFromIndicators(const Reading& left, const Reading& right, std::int32_t i) {
  std::uint32_t clusters = 0;
  std::int32_t group = -1;
  if (left.clusters != 0 && right.clusters != 0) {
    if (left.group != right.group) return -1;
    clusters = left.clusters & right.clusters;
    group = left.group;
  } else if (left.clusters != 0) {
    clusters = left.clusters;
    group = left.group;
  } else {
    clusters = right.clusters;
    group = right.group;
  }
  if (clusters == 0) return -1;
  std::int32_t cluster = -1;
  if ((clusters & (clusters - 1)) == 0) {
    cluster = clusters == 1u ? 0 : clusters == 2u ? 1 : 2;
  } else if ((clusters & (1u << (i % 3))) != 0) {
    cluster = i % 3;
  } else {
    return -1;
  }
  return 3 * group + cluster;
}

}  // namespace

RowIndicatorVote VoteRowIndicators(std::span<const std::int32_t> cells, std::int32_t rowsRead,
                                   std::int32_t columnsRead) {
  RowIndicatorVote vote;
  if (rowsRead < 1 || rowsRead > kMatrixRows || columnsRead < 1 || columnsRead > kMaxDataColumns ||
      cells.size() < static_cast<std::size_t>(rowsRead) * kMatrixSlots) {
    return vote;
  }
  const auto cell = [&](std::int32_t row, std::int32_t slot) {
    return cells[static_cast<std::size_t>(row * kMatrixSlots + slot)];
  };
  const std::int32_t rightSlot = columnsRead + 1;

  std::array<Tally, 3> tallies{};
  for (std::int32_t i = 0; i < rowsRead; ++i) {
    for (const bool right : {false, true}) {
      const std::int32_t value = cell(i, right ? rightSlot : 0);
      if (!IsIndicator(value)) continue;
      ++tallies[static_cast<std::size_t>(QuantityOf(i % 3, right))]
            .votes[static_cast<std::size_t>(value % kGroups)];
    }
  }
  const std::array<std::int32_t, 3> expected = {tallies[0].Winner(), tallies[1].Winner(),
                                                tallies[2].Winner()};
  vote.status = kIndicatorsNoMajority;
  if (std::any_of(expected.begin(), expected.end(), [](std::int32_t v) { return v < 0; })) {
    return vote;
  }
  vote.rowCount = 3 * expected[kRowsHigh] + expected[kLevelAndRowsLow] % 3 + 1;
  vote.ecLevel = expected[kLevelAndRowsLow] / 3;
  vote.columnCount = expected[kColumns] + 1;
  vote.codewordCount = vote.rowCount * vote.columnCount;
  vote.status = kIndicatorsBadDimensions;
  if (vote.rowCount < kMinRows || vote.rowCount > kMatrixRows || vote.ecLevel > kMaxEcLevel ||
      vote.codewordCount > kMaxSymbolCodewords || vote.codewordCount <= 2 << vote.ecLevel) {
    return vote;
  }

  std::array<std::int32_t, kMatrixRows> rowOf{};
  for (std::int32_t i = 0; i < rowsRead; ++i) {
    const std::int32_t row = RowFromIndicators(Read(cell(i, 0), false, expected),
                                               Read(cell(i, rightSlot), true, expected), i);
    rowOf[static_cast<std::size_t>(i)] = row < vote.rowCount ? row : -1;
  }
  std::int32_t rising = 0;
  std::int32_t falling = 0;
  for (std::int32_t i = 0, before = -1; i < rowsRead; ++i) {
    const std::int32_t row = rowOf[static_cast<std::size_t>(i)];
    if (row < 0) continue;
    if (before >= 0 && row > before) ++rising;
    if (before >= 0 && row < before) ++falling;
    before = row;
  }
  vote.rowsReversed = falling > rising;
  // A stretch of read rows between two placed ones that maps onto exactly as many symbol rows
  // was read row by row: its unplaced rows take their places in it.
  std::int32_t above = -1;
  for (std::int32_t i = 0; i < rowsRead; ++i) {
    if (rowOf[static_cast<std::size_t>(i)] < 0) continue;
    if (above >= 0 && i - above > 1 &&
        rowOf[static_cast<std::size_t>(i)] - rowOf[static_cast<std::size_t>(above)] == i - above) {
      for (std::int32_t j = above + 1; j < i; ++j) {
        rowOf[static_cast<std::size_t>(j)] = rowOf[static_cast<std::size_t>(above)] + j - above;
      }
    }
    above = i;
  }

  constexpr std::int32_t kDisagreed = -2;
  std::fill_n(vote.codewords.begin(), vote.codewordCount, -1);
  std::array<bool, kMatrixRows> placed{};
  const std::int32_t columns = std::min(vote.columnCount, columnsRead);
  for (std::int32_t i = 0; i < rowsRead; ++i) {
    const std::int32_t row = rowOf[static_cast<std::size_t>(i)];
    if (row < 0) continue;
    placed[static_cast<std::size_t>(row)] = true;
    for (std::int32_t column = 0; column < columns; ++column) {
      const std::int32_t value = cell(i, column + 1);
      if (value < 0 || value > 928) continue;
      std::int32_t& target =
          vote.codewords[static_cast<std::size_t>(row * vote.columnCount + column)];
      if (target == -1) {
        target = value;
      } else if (target != value) {
        target = kDisagreed;
      }
    }
  }
  vote.rowsPlaced = static_cast<std::int32_t>(std::count(placed.begin(), placed.end(), true));
  for (std::int32_t i = 0; i < vote.codewordCount; ++i) {
    std::int32_t& codeword = vote.codewords[static_cast<std::size_t>(i)];
    if (codeword >= 0) continue;
    codeword = -1;
    vote.erasures[static_cast<std::size_t>(vote.erasureCount++)] = i;
  }
  vote.status = kIndicatorsPlaced;
  return vote;
}

}  // namespace kelvaro
