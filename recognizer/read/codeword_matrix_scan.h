// The scan of the symbol line by line into the codeword matrix, with a row counter that follows
// the cluster changes from one scan line to the next.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoder/codeword_matrix.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/locate/runs.h"
#include "recognizer/read/codeword_patterns.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/sample_block.h"

namespace kelvaro {

struct RowScan {
  std::int32_t rowCounter = 0;      // index of the last row committed to
  std::int32_t lineCount = 0;       // scan lines read
  std::int32_t columnsPerLine = 0;  // boundary count + 1
  // When ≥ 0, a caller that rejects any larger row counter: the scan ends as soon as the counter
  // passes it, with `rowCounter` above it and the rest of the matrix unread.
  std::int32_t rowLimit = -1;
};

// Scans the outline's data region line by line at the `boundaryCount` column boundaries in
// `ends` into `matrix`, saving the cut widths in `samples`. kRead with `scan` filled, or
// kNoRowGeometry or kSamplesFull.
PassStatus ScanCodewordRows(const RunReader& reader, const Outline& outline, const ColumnEnds& ends,
                            const EdgeLines& lines, std::int32_t boundaryCount,
                            SampleBlock& samples, CodewordMatrix& matrix, RowScan& scan);

// The codewords of one scan line, column by column.
struct ScanLineCodewords {
  std::int32_t columnCount = 0;                       // columns cut on the line, 0..32
  std::array<std::int32_t, kMatrixSlots> values{};    // codeword; -1 not cut; -2 not classified
  std::array<std::int32_t, kMatrixSlots> clusters{};  // cluster number that classified it
  std::int32_t majority = 0;  // cluster index most columns agree on, ties to the lower
  bool fitToCommit = false;   // a strict majority of at least two columns
};

// Cuts the run table at the columns' closing samples `columnEnds` (one per column, at most 32),
// saves each cut codeword's widths as entry (`lineIndex`, column) of `samples` and classifies
// it, trying the cluster of `rowCounter` first. kRead, or kSamplesFull when a codeword would be
// saved beyond the block's last line.
PassStatus CutScanLine(const RunTable& table, SampleBlock& samples,
                       std::span<const std::int32_t> columnEnds, std::int32_t lineIndex,
                       std::int32_t rowCounter, ScanLineCodewords& line);

// Sets `majority` and `fitToCommit` from the values and clusters.
void TallyScanLine(ScanLineCodewords& line);

// The row counter and the line that waits for its commit until the next line is read.
struct RowCommit {
  std::int32_t rowCounter = 0;
  bool havePrevious = false;
  ScanLineCodewords previous;
};

// Commits the waiting line, which the majority of `line` helps place, and makes `line` wait.
void AcceptScanLine(CodewordMatrix& matrix, RowCommit& commit, const ScanLineCodewords& line);
// Commits the last line, placed by its own majority.
void FinishScanLines(CodewordMatrix& matrix, RowCommit& commit);

}  // namespace kelvaro
