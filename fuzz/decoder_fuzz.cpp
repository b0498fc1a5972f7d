// Arbitrary codeword matrices into the decoder entry.
// Input: row count, column count, then two bytes a cell (values -1 .. 1022).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decoder/decode_codewords.h"
#include "recognizer/driver/run_recognition.h"
#include "recognizer/locate/pdf417.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static kelvaro::PDF417 object;  // its sample block is large; build it once
  object.rowCount = data[0] % (kelvaro::kMatrixRows + 1);
  object.columnCount = data[1] % (kelvaro::kMaxDataColumns + 1);
  std::size_t next = 2;
  for (std::int32_t& cell : object.cells) {
    if (next + 1 < size) {
      cell = ((data[next] << 8 | data[next + 1]) % 1024) - 1;
      next += 2;
    } else {
      cell = -1;
    }
  }
  std::array<char, kelvaro::kResultTextSize> resultText{};
  const std::int32_t result = kelvaro::DecodeCodewords(object, resultText);
  if (result >= 0 && std::memchr(resultText.data(), 0, resultText.size()) == nullptr) {
    __builtin_trap();  // the text must stay zero-terminated inside the buffer
  }
  return 0;
}
