// Arbitrary codeword matrices into the matrix entry of the decoder and the extended decoding (row
// indicators and erasures), and the same cells as a codeword sequence into the sequence entries.
// Input: row count, column count, then two bytes a cell (values -1 .. 1022).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/codeword_matrix.h"
#include "decoder/decode_codewords.h"
#include "decoder/decoded_text.h"
#include "decoder/erasure_correction.h"
#include "recognizer/search/extended_decode.h"

namespace {

// The result stays within the text limit, and every block and mark lies inside the payload.
void CheckResult(std::int32_t result, const kelvaro::DecodedSymbol& symbol) {
  if (result < 0) return;
  const auto limit = static_cast<std::size_t>(kelvaro::kMaxDecodedTextLength);
  if (symbol.resultText.size() > limit || symbol.payload.size() > limit) __builtin_trap();
  std::size_t blockBytes = 0;
  for (const kelvaro::DecodedBlock& block : symbol.blocks) blockBytes += block.bytes.size();
  if (blockBytes != symbol.payload.size()) __builtin_trap();
  for (const kelvaro::EciMark& mark : symbol.ecis) {
    if (mark.position > symbol.payload.size()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  kelvaro::CodewordMatrix matrix;
  matrix.rowCount = data[0] % (kelvaro::kMatrixRows + 1);
  matrix.columnCount = data[1] % (kelvaro::kMaxDataColumns + 1);
  std::size_t next = 2;
  std::vector<std::int32_t> sequence;
  for (std::int32_t& cell : matrix.cells) {
    if (next + 1 < size) {
      cell = ((data[next] << 8 | data[next + 1]) % 1024) - 1;
      next += 2;
      sequence.push_back(cell);
    } else {
      cell = -1;
    }
  }
  kelvaro::DecodedSymbol symbol;
  CheckResult(kelvaro::DecodeCodewords(matrix, symbol), symbol);
  kelvaro::DecodedSymbol fromSequence;
  CheckResult(kelvaro::DecodeCodewords(sequence, data[0] % 10, fromSequence), fromSequence);
  kelvaro::DecodedSymbol extended;
  kelvaro::ExtendedDecodeDimensions dimensions;
  const std::int32_t r = kelvaro::DecodeExtended(matrix, extended, dimensions);
  CheckResult(r, extended);
  // Dimensions from the indicators are a real symbol's; the matrix's own are taken as given.
  if (r >= 0 && dimensions.fromIndicators &&
      (dimensions.ecLevel < 0 || dimensions.ecLevel > 8 || dimensions.rows < 3 ||
       dimensions.rows * dimensions.columns > 928 ||
       extended.erasuresCorrected + 2 * extended.errorsCorrected >
           (2 << dimensions.ecLevel) - kelvaro::kErasureMargin)) {
    __builtin_trap();
  }
  // Unread cells (-1) and values above 928 are the erasures; the level is any, valid or not.
  kelvaro::DecodedSymbol withErasures;
  const std::vector<std::int32_t> none;
  CheckResult(kelvaro::DecodeWithErasures(sequence, none, data[1] % 10, withErasures),
              withErasures);
  return 0;
}
