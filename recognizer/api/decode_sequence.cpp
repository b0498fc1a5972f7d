// The library's decoding of codewords that come without a picture.
#include <cstdint>
#include <type_traits>

#include "decoder/decode_codewords.h"
#include "kelvaro/kelvaro.h"
#include "recognizer/api/symbol_result.h"

namespace kelvaro {

ReadResult DecodeCodewords(std::span<const int> codewords, int ecLevel) {
  static_assert(std::is_same_v<int, std::int32_t>);
  DecodedSymbol symbol;
  ReadResult result;
  if (DecodeCodewords(codewords, ecLevel, symbol) < 0) return result;
  FillContent(symbol, result);
  result.document = ReadDocument(result.payload);
  result.ecLevel = ecLevel;
  return result;
}

}  // namespace kelvaro
