// Extended decoding: the twenty attempts' matrix decoding first, then the row indicator vote with
// its erasures and the errors-and-erasures correction at the reader's margin.
#include "recognizer/search/extended_decode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "decoder/decode_codewords.h"
#include "decoder/ec_level.h"
#include "decoder/erasure_correction.h"
#include "recognizer/read/row_indicator_vote.h"
#include "recognizer/search/correction_trust.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kHighestCodeword = 928;
}  // namespace

// Returns the number of corrected errors, or a negative code; `symbol` is written only on success.
std::int32_t DecodeWithErasures(std::span<const std::int32_t> codewords,
                                std::span<const std::int32_t> erasures, std::int32_t ecLevel,
                                DecodedSymbol& symbol) {
  if (ecLevel < 0 || ecLevel > kMaxEcLevel) return -1;
  const std::int32_t k = 2 << ecLevel;
  const auto n = static_cast<std::int32_t>(codewords.size());
  // The upper bound keeps the fixed arrays below in range; the lower one leaves at least the
  // descriptor beside the check codewords.
  if (n > kMaxErasureSequence || n < k + 1) return -1;

  std::array<std::int32_t, kMaxErasureSequence> c{};
  std::array<std::int32_t, kMaxErasureSequence> positions{};
  std::array<bool, kMaxErasureSequence> erased{};
  std::size_t count = 0;
  // Flags first, positions afterwards: a position given twice counts once, and the list comes out
  // in ascending order.
  for (std::int32_t position : erasures) {
    if (position < 0 || position >= n) return -1;
    erased[static_cast<std::size_t>(position)] = true;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::int32_t v = codewords[index];
    // A value no codeword can have becomes an erasure, which costs one check codeword where an
    // unknown error costs two. Codewords 5, -1, 930 give erasures at 1 and 2.
    if (v < 0 || v > kHighestCodeword) erased[index] = true;
    c[index] = erased[index] ? 0 : v;
    if (erased[index]) positions[count++] = i;
  }
  const std::span<std::int32_t> sequence(c.data(), static_cast<std::size_t>(n));
  const ErasureCorrection correction = CorrectErrorsAndErasures(
      sequence, std::span<const std::int32_t>(positions.data(), count), k, kErasureMargin);
  if (correction.status != kErasureCorrected) return -1;
  if (!ErasureCorrectionTrusted(n, k, correction.errors, correction.erasures)) return -1;
  // The descriptor is checked like data: it counts itself, the data and the pad codewords.
  if (sequence[0] != n - k) return -2;

  DecodedSymbol result;
  const std::int32_t walked = DecodeDataCodewords(sequence, result);
  if (walked != kWalkDone) return WalkFailure(walked);
  result.errorsCorrected = correction.errors;
  result.erasuresCorrected = correction.erasures;
  symbol = std::move(result);
  // Zero can still mean that erasures were filled; their count is only in the symbol.
  return correction.errors;
}

std::int32_t DecodeExtended(const CodewordMatrix& matrix, DecodedSymbol& symbol,
                            ExtendedDecodeDimensions& dimensions) {
  DecodedSymbol read;
  const std::int32_t direct = DecodeCodewords(matrix, read);
  // The same trust as an erasure-free correction at the level of the row indicators.
  if (direct == 0 || (direct > 0 && matrix.ecLevel >= 0 && matrix.ecLevel <= kMaxEcLevel &&
                      ErasureCorrectionTrusted(matrix.rowCount * matrix.columnCount,
                                               2 << matrix.ecLevel, direct, 0))) {
    symbol = std::move(read);
    dimensions = {matrix.rowCount, matrix.columnCount, matrix.ecLevel, false, false};
    return direct;
  }
  if (matrix.rowCount < 1 || matrix.rowCount > kMatrixRows || matrix.columnCount < 1 ||
      matrix.columnCount > kMaxDataColumns) {
    // This may be a positive count that was not trusted, with `symbol` and `dimensions` left
    // unset, so a result above zero alone does not prove a read.
    return direct;
  }
  const RowIndicatorVote vote =
      VoteRowIndicators(matrix.cells, matrix.rowCount, matrix.columnCount);
  if (vote.status != kIndicatorsPlaced) return direct;
  // The vote's own level and counts are used, not the matrix's; only the filled front of its
  // arrays is passed on.
  const std::int32_t r =
      DecodeWithErasures(std::span<const std::int32_t>(vote.codewords)
                             .first(static_cast<std::size_t>(vote.codewordCount)),
                         std::span<const std::int32_t>(vote.erasures)
                             .first(static_cast<std::size_t>(vote.erasureCount)),
                         vote.ecLevel, symbol);
  // From here the failure code of the voted decoding replaces that of the direct one.
  if (r < 0) return r;
  dimensions = {vote.rowCount, vote.columnCount, vote.ecLevel, true, vote.rowsReversed};
  return r;
}

}  // namespace kelvaro
