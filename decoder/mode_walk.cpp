// Cuts, latches, shifts and runs of a walk over data codewords.
#include "decoder/mode_walk.h"

namespace kelvaro {

void CutRun(ModeWalk& walk, std::size_t next) {
  if (walk.runLength > 0) {
    DecodeBlock(walk.codewords.subspan(walk.runStart, walk.runLength), walk.latched,
                walk.textSubMode, walk.out);
  }
  walk.runStart = next;
  walk.runLength = 0;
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
  ++walk.runLength;
  if (walk.pending == walk.latched) return;
  DecodeBlock(walk.codewords.subspan(index, 1), walk.pending, walk.textSubMode, walk.out);
  walk.runStart = index + 1;
  walk.runLength = 0;
  walk.pending = walk.latched;
}

}  // namespace kelvaro
