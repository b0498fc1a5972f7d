// The codeword sequence that the zint encoder puts into a PDF417 symbol, read from the debug
// listing it prints, so that the decoder can be held against a real encoder without a picture.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro::testing {

struct EncodedCodewords {
  std::vector<std::int32_t> codewords;  // length descriptor, data, padding, error correction
  std::int32_t rows = 0;
  std::int32_t columns = 0;
};

// Throws std::runtime_error when the encoder refuses the data or its listing cannot be read.
EncodedCodewords EncodeCodewords(const std::vector<std::uint8_t>& data, std::int32_t securityLevel,
                                 std::int32_t columns);

}  // namespace kelvaro::testing
