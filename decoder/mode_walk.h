// The state of a walk over data codewords that mode codewords cut into blocks: the latched and
// pending modes, the text sub-mode, the run of data codewords since the last cut and the
// byte-compaction run that only ECIs interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "decoder/block_status.h"
#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"

namespace kelvaro {

struct ModeWalk {
  std::span<const std::int32_t> codewords;  // the data: nothing past their end is looked at
  DecodedText& out;
  std::int32_t latched = kModeText;
  // Equal to latched except after a byte shift (913), until the next data codeword.
  std::int32_t pending = kModeText;
  TextSubMode textSubMode = TextSubMode::kAlpha;
  std::size_t runStart = 0;
  std::size_t runLength = 0;
  // Groups and single bytes are decided over the whole byte-compaction run, across its ECIs:
  // how many of its codewords form groups, known from its first codeword on, and how many of its
  // codewords are decoded.
  std::optional<std::size_t> byteRunGrouped = std::nullopt;
  std::size_t byteRunDecoded = 0;
  // The first refused block; nothing is decoded after it.
  BlockStatus status = BlockStatus::kDecoded;
};

// Hands the run, if it is not empty, to DecodeBlock in the latched mode and ends the
// byte-compaction run; the next run starts at `next`.
void CutRun(ModeWalk& walk, std::size_t next);

// The same at an ECI, which a byte-compaction run goes on across.
void CutAtEci(ModeWalk& walk, std::size_t next);

// A latch (900, 901, 902, 924: text starts again in Alpha) or the byte shift 913; false, with
// nothing changed, for any other codeword.
bool LatchOrShift(ModeWalk& walk, std::int32_t codeword);

// The data codeword at `index` joins the run; after a byte shift it is decoded alone.
void AddData(ModeWalk& walk, std::size_t index);

}  // namespace kelvaro
