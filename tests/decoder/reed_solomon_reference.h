// The error correction exactly as it stood before its faster arithmetic, kept for tests only:
// the differential test holds the library's CorrectCodewords to it on every input.
#pragma once

#include <cstdint>
#include <span>

namespace kelvaro::testing {

std::int32_t ReferenceCorrectCodewords(std::span<std::int32_t> c, std::int32_t n,
                                       std::int32_t ecCount);

}  // namespace kelvaro::testing
