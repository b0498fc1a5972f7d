// Cuts, latches, shifts and runs of a walk over data codewords.
#include "decoder/mode_walk.h"

#include "decoder/byte_compaction.h"

namespace kelvaro {

namespace {

bool IsByteLatch(std::int32_t mode) {
  return mode == kModeByte || mode == kModeByteGroups;
}

// The data codewords from `first` to the next mode codeword that is not an ECI, ECIs and their
// designators not counted.
std::size_t ByteRunLength(std::span<const std::int32_t> codewords, std::size_t first) {
  std::size_t count = 0;
  for (std::size_t i = first; i < codewords.size();) {
    const std::int32_t v = codewords[i];
    if (v < kFirstModeCodeword) {
      ++count;
      ++i;
      continue;
    }
    const std::size_t designators = EciDesignatorCount(v);
    if (designators == 0) break;
    i += 1 + designators;
  }
  return count;
}

void Decode(ModeWalk& walk, std::span<const std::int32_t> block, std::int32_t mode,
            ByteRunPlace place) {
  if (walk.status != BlockStatus::kDecoded) return;
  walk.status = DecodeBlock(block, mode, walk.textSubMode, walk.out, place);
}

void DecodeRun(ModeWalk& walk, std::size_t next) {
  if (walk.runLength > 0) {
    const ByteRunPlace place{walk.byteRunDecoded, walk.byteRunGrouped.value_or(0)};
    Decode(walk, walk.codewords.subspan(walk.runStart, walk.runLength), walk.latched, place);
    if (walk.byteRunGrouped) walk.byteRunDecoded += walk.runLength;
  }
  walk.runStart = next;
  walk.runLength = 0;
}

}  // namespace

void CutRun(ModeWalk& walk, std::size_t next) {
  DecodeRun(walk, next);
  walk.byteRunGrouped.reset();
  walk.byteRunDecoded = 0;
}

void CutAtEci(ModeWalk& walk, std::size_t next) {
  DecodeRun(walk, next);
}

bool LatchOrShift(ModeWalk& walk, std::int32_t codeword) {
  switch (codeword) {
    case kModeText:
    case kModeByte:
    case kModeNumeric:
    case kModeByteGroups:
      walk.latched = walk.pending = codeword;
      walk.textSubMode = TextSubMode::kAlpha;
      return true;
    case kModeByteShift:
      walk.pending = kModeByteShift;
      return true;
    default:
      return false;
  }
}

void AddData(ModeWalk& walk, std::size_t index) {
  if (walk.pending != walk.latched) {
    Decode(walk, walk.codewords.subspan(index, 1), walk.pending, ByteRunPlace{});
    walk.runStart = index + 1;
    walk.runLength = 0;
    walk.pending = walk.latched;
    return;
  }
  if (IsByteLatch(walk.latched) && !walk.byteRunGrouped) {
    walk.byteRunGrouped = GroupedCodewords(ByteRunLength(walk.codewords, index), walk.latched);
  }
  ++walk.runLength;
}

}  // namespace kelvaro
