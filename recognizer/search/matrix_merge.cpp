// Merging read matrices: the row indicator vote of each, the dimensions most of them give, and a
// cell-wise combination in which any disagreement becomes an erasure.
#include "recognizer/search/matrix_merge.h"

#include <memory>
#include <utility>

#include "recognizer/search/extended_decode.h"

namespace kelvaro {

namespace {

// Turns several uncertain readings of one symbol into a codeword list with known gaps and tries to
// decode it. Each matrix is first placed by its row indicators, the largest group with equal rows,
// columns and level is chosen, and its codewords are overlaid. Matrices that cannot be placed keep
// their slot, so indices still refer to the caller's list. Decoding starts with the overlay and
// falls back to single matrices.
struct Placed {
  std::unique_ptr<RowIndicatorVote> vote = std::make_unique<RowIndicatorVote>();
  bool SameDimensions(const RowIndicatorVote& other) const {
    return vote->rowCount == other.rowCount && vote->columnCount == other.columnCount &&
           vote->ecLevel == other.ecLevel;
  }
};

}  // namespace

ReadMatrix KeepMatrix(const CodewordMatrix& matrix, const std::array<PixelPoint, 8>& edgePoints,
                      std::int32_t threshold) {
  ReadMatrix m;
  m.matrix = matrix;
  m.edgePoints = edgePoints;
  m.threshold = threshold;
  return m;
}

MergedMatrix MergeMatrices(std::span<const ReadMatrix> matrices) {
  MergedMatrix result;
  std::vector<Placed> placed(matrices.size());
  std::vector<bool> usable(matrices.size(), false);
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    const ReadMatrix& m = matrices[i];
    // The size is checked before the vote, which is handed these counts along with the cells.
    if (m.matrix.rowCount < 1 || m.matrix.rowCount > kMatrixRows || m.matrix.columnCount < 1 ||
        m.matrix.columnCount > kMaxDataColumns) {
      continue;
    }
    *placed[i].vote = VoteRowIndicators(m.matrix.cells, m.matrix.rowCount, m.matrix.columnCount);
    usable[i] = placed[i].vote->status == kIndicatorsPlaced;
  }
  // The dimensions most matrices give; the first of them among equals.
  std::int32_t bestCount = 0;
  std::size_t best = 0;
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    if (!usable[i]) continue;
    std::int32_t count = 0;
    for (std::size_t j = 0; j < matrices.size(); ++j) {
      if (usable[j] && placed[j].SameDimensions(*placed[i].vote)) ++count;
    }
    // Strictly greater keeps the earliest on a tie: group sizes 1, 2, 2 choose index 1.
    if (count > bestCount) {
      bestCount = count;
      best = i;
    }
  }
  if (bestCount == 0) return result;

  const RowIndicatorVote& model = *placed[best].vote;
  result.usable = true;
  result.rows = model.rowCount;
  result.columns = model.columnCount;
  result.ecLevel = model.ecLevel;
  result.merged = bestCount;
  result.first = best;
  result.rowsReversed = model.rowsReversed;
  const auto n = static_cast<std::size_t>(model.codewordCount);
  result.codewords.assign(n, -1);
  std::vector<bool> disagree(n, false);
  // Starting at `best` misses nothing: an earlier matrix with the same dimensions would have had
  // the same count and been chosen instead.
  for (std::size_t j = best; j < matrices.size(); ++j) {
    if (!usable[j] || !placed[j].SameDimensions(model)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t v = placed[j].vote->codewords[i];
      if (v < 0) continue;
      if (result.codewords[i] < 0) {
        result.codewords[i] = v;
      } else if (result.codewords[i] != v) {
        // Only marked here: erasing at once would let a later matrix refill the position. Readings
        // 12, 40, 40 end as an erasure, not as 40.
        disagree[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (disagree[i]) result.codewords[i] = -1;
    if (result.codewords[i] < 0) result.erasures.push_back(static_cast<std::int32_t>(i));
  }
  return result;
}

MergedMatrix PlaceMatrix(const ReadMatrix& matrix) {
  return MergeMatrices(std::span<const ReadMatrix>(&matrix, 1));
}

std::int32_t DecodeMerged(std::span<const ReadMatrix> matrices, DecodedSymbol& symbol,
                          MergedMatrix& used) {
  const auto attempt = [&](MergedMatrix merged) {
    if (!merged.usable) return -1;
    const std::int32_t r =
        DecodeWithErasures(merged.codewords, merged.erasures, merged.ecLevel, symbol);
    // Moved only after a successful decode, so `used` stays untouched on failure.
    if (r >= 0) used = std::move(merged);
    return r;
  };
  std::int32_t r = attempt(MergeMatrices(matrices));
  // With a single matrix the merge was already that matrix alone.
  if (r >= 0 || matrices.size() < 2) return r;
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    MergedMatrix alone = PlaceMatrix(matrices[i]);
    // PlaceMatrix sees a list of one and reports 0, so the index in `matrices` is put back.
    alone.first = i;
    const std::int32_t single = attempt(std::move(alone));
    if (single >= 0) return single;
  }
  // The merge's own failure code, not that of the last single try.
  return r;
}

}  // namespace kelvaro
