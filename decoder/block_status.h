// Whether a block's codewords decoded, or which of them cannot be what the block's mode says; a
// refused block adds nothing to the text.
#pragma once

#include <cstdint>

namespace kelvaro {

enum class BlockStatus : std::uint8_t {
  kDecoded,
  kNotData,        // a codeword outside 0..899
  kNotAByte,       // a codeword that stands for one byte is 256 or more
  kGroupTooLarge,  // five codewords that stand for six bytes are worth 2^48 or more
  kEciInGroup,     // an ECI between the five codewords of a group
  kBadNumber,      // a numeric group that is not led by the digit 1
};

}  // namespace kelvaro
