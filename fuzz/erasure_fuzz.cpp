// Arbitrary sequences, erasure lists, levels and margins into the errors-and-erasures decoder;
// a success must pass an independent syndrome check, and damage inside the bound must be undone.
// Input: level, margin, flags, n (2 bytes), erasure count, 2 bytes an erasure position, then
// with flag 1 a 4-byte data seed and 4-byte (position, value) changes of the encoded sequence,
// else 2 bytes a codeword. Values run from -50 to 1049, positions from -4 to n + 3.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/erasure_correction.h"
#include "tests/decoder/ec_encoder.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t next = 0;

  bool More() const { return next < size; }
  std::uint32_t Byte() { return next < size ? data[next++] : 0u; }
  std::uint32_t Word() {
    const std::uint32_t high = Byte();
    return high << 8 | Byte();
  }
  std::int32_t Value() { return static_cast<std::int32_t>(Word() % 1100) - 50; }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::int32_t k = 2 << (in.Byte() % 9);
  const auto margin = static_cast<std::int32_t>(in.Byte() % 5);
  const bool encode = (in.Byte() & 1) != 0;
  auto n = static_cast<std::int32_t>(in.Word() % 1000);
  if (encode) n = std::clamp(n, k + 1, 928);

  std::vector<std::int32_t> erasures(in.Byte());
  for (std::int32_t& position : erasures) {
    position = static_cast<std::int32_t>(in.Word() % static_cast<std::uint32_t>(n + 8)) - 4;
  }

  std::vector<std::int32_t> original;
  std::vector<std::int32_t> c(static_cast<std::size_t>(n), 0);
  if (encode) {
    std::uint32_t seed = in.Word() << 16 | in.Word();
    std::vector<std::int32_t> message(static_cast<std::size_t>(n - k));
    for (std::int32_t& v : message) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<std::int32_t>((seed >> 8) % 929);
    }
    original = kelvaro::testing::EncodeWithChecks(message, k);
    c = original;
    while (in.More()) {
      const std::uint32_t position = in.Word() % static_cast<std::uint32_t>(n);
      c[position] = in.Value();
    }
  } else {
    for (std::int32_t& v : c) v = in.Value();
  }

  const std::vector<std::int32_t> received = c;
  const kelvaro::ErasureCorrection result =
      kelvaro::CorrectErrorsAndErasures(c, erasures, k, margin);

  const bool positionsValid = std::none_of(erasures.begin(), erasures.end(),
                                           [n](std::int32_t p) { return p < 0 || p >= n; });
  std::vector<bool> erased(received.size(), false);
  if (positionsValid) {
    for (const std::int32_t position : erasures) erased[static_cast<std::size_t>(position)] = true;
  }
  const auto e = static_cast<std::int32_t>(std::count(erased.begin(), erased.end(), true));
  if (result.status != kelvaro::kErasureCorrected) {
    Check(c == received);
  } else {
    Check(positionsValid);
    Check(std::all_of(c.begin(), c.end(), [](std::int32_t v) { return v >= 0 && v <= 928; }));
    Check(kelvaro::testing::HasZeroSyndromes(c, k));
    std::int32_t changed = 0;
    for (std::size_t i = 0; i < c.size(); ++i) changed += !erased[i] && c[i] != received[i];
    Check(result.erasures == e && result.errors == changed);
    Check((changed == 0 && e == 0) || (k > 2 && 2 * changed + e <= k - margin));
  }

  if (encode && positionsValid) {
    // Within the bound, and with every kept codeword a codeword value, the original comes back.
    std::int32_t t = 0;
    bool valuesValid = true;
    for (std::size_t i = 0; i < received.size(); ++i) {
      if (erased[i]) continue;
      t += received[i] != original[i];
      valuesValid = valuesValid && received[i] >= 0 && received[i] <= 928;
    }
    const bool inside = t + e == 0 || (k > 2 && 2 * t + e <= k - margin);
    if (inside && valuesValid) {
      Check(result.status == kelvaro::kErasureCorrected && c == original);
    }
  }
  return 0;
}
