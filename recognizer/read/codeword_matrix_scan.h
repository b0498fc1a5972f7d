// The scan of the symbol line by line into the codeword matrix, with a row counter that follows
// the cluster changes from one scan line to the next.
#pragma once

#include <cstdint>

#include "recognizer/locate/outline.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

struct RowScan {
  std::int32_t rowCounter = 0;      // index of the last row committed to
  std::int32_t lineCount = 0;       // scan lines read
  std::int32_t columnsPerLine = 0;  // boundary count + 1
};

// 0 with `scan` filled, or the pass status 9 or 10.
std::int32_t ScanCodewordRows(PDF417& object, const EdgeLines& lines, std::int32_t boundaryCount,
                              RowScan& scan);

}  // namespace kelvaro
