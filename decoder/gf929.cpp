// GF(929) tables, built by stepping through the powers of the primitive element 3.
#include "decoder/gf929.h"

namespace kelvaro {

namespace {
GfTable powers{};
GfTable logarithms{};
}  // namespace

const GfTable& gfExp = powers;
const GfTable& gfLog = logarithms;

void BuildGfTables() {
  std::int32_t a = 1;
  for (std::int32_t i = 0; i < kGfZeroMark; ++i) {
    powers[static_cast<std::size_t>(i)] = a;
    logarithms[static_cast<std::size_t>(a)] = i;
    a = (3 * a) % kGfPrime;
  }
  logarithms[0] = kGfZeroMark;
  powers[kGfZeroMark] = 1;
  // 929 is 0 in the field, so it reads as the zero mark too.
  logarithms[kGfPrime] = kGfZeroMark;
}

}  // namespace kelvaro
