// The error correction against its earlier arithmetic (kept in the tests) on arbitrary input:
// the same result and the same sequence afterwards, past its end included.
// Input: two bytes for the check count, two for n, then two bytes a codeword (values -1 .. 1022).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/reed_solomon.h"
#include "tests/decoder/reed_solomon_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // -8 .. 2055 reaches past the working storage; n up to 8 past the codewords given.
  const std::int32_t ecCount = ((data[0] << 8 | data[1]) % 2064) - 8;
  std::vector<std::int32_t> c;
  for (std::size_t next = 4; next + 1 < size; next += 2) {
    c.push_back(((data[next] << 8 | data[next + 1]) % 1024) - 1);
  }
  const auto count = static_cast<std::int32_t>(c.size());
  const std::int32_t n = (data[2] << 8 | data[3]) % (count + 9) - (data[2] == 255 ? 9 : 0);
  c.push_back(-200);
  std::vector<std::int32_t> reference = c;
  const std::int32_t expected = kelvaro::testing::ReferenceCorrectCodewords(reference, n, ecCount);
  if (kelvaro::CorrectCodewords(c, n, ecCount) != expected || c != reference) __builtin_trap();
  return 0;
}
