// Decoder entry.
#include "decoder/decode_codewords.h"

namespace kelvaro {

std::int32_t DecodeCodewords(const PDF417& /*object*/, std::span<char> /*resultText*/) {
  return -1;  // correction and compaction decoding are not built yet
}

std::span<const std::uint8_t> DecodedContent() { return {}; }

}  // namespace kelvaro
