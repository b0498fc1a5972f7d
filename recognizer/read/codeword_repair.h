// A second chance for data cells the scan left unread: a vote over one-pixel variants of the
// element widths saved for them.
#pragma once

#include <cstdint>
#include <span>

#include "decoder/codeword_matrix.h"
#include "recognizer/read/sample_block.h"

namespace kelvaro {

// Each unread data cell of `matrix` from the widths saved for it on the first `lineCount` scan
// lines placed in its row.
void FillMissingCodewords(const SampleBlock& samples, CodewordMatrix& matrix,
                          std::int32_t lineCount);

// The vote over a cell's candidates: the most frequent value, among equally frequent ones the
// one that came first; -1 when there is none. Values outside 0..928 are ignored.
std::int32_t MostFrequentCandidate(std::span<const std::int32_t> candidates);

}  // namespace kelvaro
