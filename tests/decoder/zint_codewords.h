// The codeword sequence that the zint encoder puts into a PDF417 symbol, read from the debug
// listing it prints, so that the decoder can be held against a real encoder without a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::testing {

struct EncodedCodewords {
  std::vector<std::int32_t> codewords;  // length descriptor, data, padding, error correction
  std::int32_t rows = 0;
  std::int32_t columns = 0;
};

// One stretch of data in the character set of `eci` (0: none), given as UTF-8 for the encoder to
// convert, or as the bytes themselves when the request says so.
struct EncodedSegment {
  std::string data;
  std::int32_t eci = 0;
};

struct EncodeRequest {
  std::vector<EncodedSegment> segments;  // one without ECI is plain data
  bool rawBytes = false;                 // the segments' bytes go into the symbol as they are
  std::int32_t securityLevel = 2;
  std::int32_t columns = 0;  // 0 lets the encoder choose
  // Macro PDF417: 1-based index of `count` segments (count 0: none), and a file id of digits.
  std::int32_t structIndex = 0;
  std::int32_t structCount = 0;
  std::string structId;
};

// Throws std::runtime_error when the encoder refuses the data or its listing cannot be read.
EncodedCodewords EncodeCodewords(const std::vector<std::uint8_t>& data, std::int32_t securityLevel,
                                 std::int32_t columns);
EncodedCodewords EncodeCodewords(const EncodeRequest& request);

}  // namespace kelvaro::testing
