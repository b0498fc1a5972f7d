// Decoder entry: the flattened sequence, its correction and the walk that cuts the data
// codewords into blocks at the mode codewords. All working storage lives in the call.
#include "decoder/decode_codewords.h"

#include <algorithm>
#include <array>
#include <utility>

#include "decoder/block_status.h"
#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"
#include "decoder/ec_level.h"
#include "decoder/macro_control_block.h"
#include "decoder/mode_walk.h"
#include "decoder/reed_solomon.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kEndMark = -200;
// Above this, two positions share one power of 3 and the correction cannot tell them apart.
constexpr std::int32_t kMaxCodewords = 928;

// 926 carries (c1 + 1)·900 + c2, 925 carries 810900 + c.
constexpr std::int32_t kEciLargeBase = 810900;

// The flattened sequence with its end mark, and the sequence as received.
struct Sequence {
  std::array<std::int32_t, kMaxCodewords + 1> codewords{};
  std::array<std::int32_t, kMaxCodewords> received{};
  std::int32_t n = 0;
  std::span<std::int32_t> Corrected() {
    return std::span<std::int32_t>(codewords).first(static_cast<std::size_t>(n));
  }
};

std::int32_t EciDesignator(std::int32_t eci, std::span<const std::int32_t> values) {
  switch (eci) {
    case kEciSmall:
      return values[0];
    case kEciTwoCodewords:
      return (values[0] + 1) * 900 + values[1];
    default:
      return kEciLargeBase + values[0];
  }
}

WalkResult WalkResultOf(BlockStatus status) {
  switch (status) {
    case BlockStatus::kDecoded:
      return kWalkDone;
    case BlockStatus::kNotData:
      return kWalkNotData;
    case BlockStatus::kNotAByte:
      return kWalkNotAByte;
    case BlockStatus::kGroupTooLarge:
      return kWalkGroupTooLarge;
    case BlockStatus::kEciInGroup:
      return kWalkEciInGroup;
    case BlockStatus::kBadNumber:
      return kWalkBadNumber;
  }
  return kWalkNotData;
}

// The walk of the corrected sequence, and the count of codewords that the correction changed.
std::int32_t FinishDecoding(Sequence& sequence, std::int32_t corrected, DecodedSymbol& symbol) {
  DecodedSymbol result;
  const std::int32_t walked = DecodeDataCodewords(sequence.Corrected(), result);
  if (walked != kWalkDone) return WalkFailure(walked);
  for (std::int32_t i = 0; i < sequence.n; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (sequence.codewords[index] != sequence.received[index]) ++result.errorsCorrected;
  }
  symbol = std::move(result);
  return corrected;
}

}  // namespace

std::int32_t WalkFailure(std::int32_t walkResult) {
  switch (walkResult) {
    case kWalkBadNumber:
    case kWalkNotAByte:
    case kWalkGroupTooLarge:
    case kWalkEciInGroup:
    case kWalkNotData:
      return kDecodeNotItsMode;
    default:
      return kDecodeWalkFailed;
  }
}

std::int32_t DecodeDataCodewords(std::span<const std::int32_t> sequence, DecodedSymbol& symbol) {
  DecodedText out;
  const auto n = static_cast<std::int64_t>(sequence.size());
  if (n == 0) return kWalkNoCodewords;
  const std::int32_t length = sequence[0];
  if (length == 0) return kWalkZeroLength;
  // Such a sequence fails whatever its codewords say, and always for this reason.
  if (length > n) return kWalkPastEnd;

  // Text resumes after a shifted byte or an ECI in the sub-mode it had before; every other mode
  // codeword starts the next text in Alpha.
  ModeWalk walk{sequence.first(static_cast<std::size_t>(std::max(length, 0))), out};
  walk.runStart = 1;

  for (std::int32_t j = 1; j < length; ++j) {
    if (walk.status != BlockStatus::kDecoded) break;
    const auto index = static_cast<std::size_t>(j);
    const std::int32_t v = sequence[index];
    if (v < kFirstModeCodeword) {
      AddData(walk, index);
      continue;
    }
    if (const std::size_t count = EciDesignatorCount(v); count > 0) {
      // Its designator codewords are consumed with it; modes, shifts and byte runs go on across it.
      CutAtEci(walk, index + 1);
      if (walk.status != BlockStatus::kDecoded) break;
      const auto signedCount = static_cast<std::int32_t>(count);
      if (j + signedCount >= length) return kWalkBadEci;
      const std::span<const std::int32_t> values = sequence.subspan(index + 1, count);
      if (std::any_of(values.begin(), values.end(),
                      [](std::int32_t w) { return w >= kFirstModeCodeword; })) {
        return kWalkBadEci;
      }
      symbol.ecis.push_back(EciMark{EciDesignator(v, values), out.content.size()});
      j += signedCount;
      walk.runStart = static_cast<std::size_t>(j) + 1;
      continue;
    }
    CutRun(walk, index + 1);
    if (walk.status != BlockStatus::kDecoded) break;
    if (v == kMacroMarker) {
      // The control block runs to the end of the data; it is metadata, never text.
      const std::span<const std::int32_t> block =
          sequence.subspan(index + 1, static_cast<std::size_t>(length - j - 1));
      MacroFields macro;
      if (!ParseMacroControlBlock(block, macro)) return kWalkBadMacro;
      symbol.macro = std::move(macro);
      break;
    }
    // Any other mode codeword only cuts.
    if (!LatchOrShift(walk, v)) walk.textSubMode = TextSubMode::kAlpha;
  }
  CutRun(walk, 0);
  if (walk.status != BlockStatus::kDecoded) return WalkResultOf(walk.status);
  symbol.resultText = std::move(out.text);
  symbol.payload = std::move(out.content);
  symbol.blocks = std::move(out.blocks);
  return out.overflow ? kWalkTextTooLong : kWalkDone;
}

std::int32_t DecodeCodewords(const CodewordMatrix& matrix, DecodedSymbol& symbol) {
  if (matrix.rowCount < 0 || matrix.rowCount > kMatrixRows || matrix.columnCount < 0 ||
      matrix.columnCount > kMaxDataColumns) {
    return -1;
  }
  Sequence sequence;
  sequence.n = matrix.rowCount * matrix.columnCount;
  if (sequence.n > kMaxCodewords) return -1;

  std::array<bool, kMaxCodewords> unread{};
  for (std::int32_t r = 0; r < matrix.rowCount; ++r) {
    for (std::int32_t k = 0; k < matrix.columnCount; ++k) {
      const auto index = static_cast<std::size_t>(r * matrix.columnCount + k);
      const std::int32_t cell = matrix.Cell(r, k + 1);
      unread[index] = cell == -1;
      sequence.codewords[index] = cell == -1 ? 0 : cell;
    }
  }
  sequence.codewords[static_cast<std::size_t>(sequence.n)] = kEndMark;
  std::copy_n(sequence.codewords.begin(), sequence.n, sequence.received.begin());

  // Taken as read: the error-correction level found in the row indicators is not used.
  const std::int32_t ecCount = sequence.n - sequence.codewords[0];
  // Every symbol carries at least two error-correction codewords; fewer means the length
  // descriptor was misread and nothing would be checked.
  if (ecCount == 0 || ecCount == 1) return -1;

  const std::int32_t corrected = CorrectCodewords(sequence.codewords, sequence.n, ecCount);
  if (corrected < 0) return -1;
  // An unread cell that the correction left at 0 would put a guess into the text.
  for (std::int32_t i = 0; i < sequence.n; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (unread[index] && sequence.codewords[index] == 0) return -1;
  }
  return FinishDecoding(sequence, corrected, symbol);
}

std::int32_t DecodeCodewords(std::span<const std::int32_t> codewords, std::int32_t ecLevel,
                             DecodedSymbol& symbol) {
  if (ecLevel < 0 || ecLevel > kMaxEcLevel) return -1;
  const std::int32_t k = 2 << ecLevel;
  if (codewords.size() > static_cast<std::size_t>(kMaxCodewords)) return -1;
  Sequence sequence;
  sequence.n = static_cast<std::int32_t>(codewords.size());
  if (sequence.n < k + 1) return -1;
  std::copy(codewords.begin(), codewords.end(), sequence.codewords.begin());
  sequence.codewords[static_cast<std::size_t>(sequence.n)] = kEndMark;
  std::copy(codewords.begin(), codewords.end(), sequence.received.begin());

  const std::int32_t corrected = CorrectCodewords(sequence.codewords, sequence.n, k);
  if (corrected < 0) return -1;
  const std::int32_t length = sequence.codewords[0];
  if (length < 1 || length > sequence.n - k) return -2;
  return FinishDecoding(sequence, corrected, symbol);
}

}  // namespace kelvaro
