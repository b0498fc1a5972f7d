// Placeholders until the symbol reader is built: every pass that reaches them fails.
#include "recognizer/read/codeword_matrix_scan.h"
#include "recognizer/read/column_grid.h"

namespace kelvaro {

std::int32_t FindColumnBoundaries(PDF417&, const EdgeLines&, std::int32_t, std::int32_t&) {
  return 5;
}
std::int32_t ScanCodewordRows(PDF417&, const EdgeLines&, std::int32_t, RowScan&) {
  return 9;
}

}  // namespace kelvaro
