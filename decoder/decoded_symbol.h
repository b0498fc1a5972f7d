// What one decoding of a symbol's codewords found, as data: the result text with its block
// markers, the content as encoded, its blocks, the character-set marks and the Macro PDF417 fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

enum class BlockMode : std::uint8_t { kText, kByte, kNumeric };

// One block of the content: text characters, byte values or numeric digits, without markers.
struct DecodedBlock {
  BlockMode mode = BlockMode::kText;
  std::vector<std::uint8_t> bytes;
  bool operator==(const DecodedBlock&) const = default;
};

// An ECI designator (927, 926 or 925 with its codewords) and the payload offset it applies from.
struct EciMark {
  std::int32_t designator = 0;
  std::size_t position = 0;
  bool operator==(const EciMark&) const = default;
};

// The Macro PDF417 control block (928 … 922): present on the segments of a multi-symbol file.
struct MacroFields {
  std::int32_t segmentIndex = 0;
  std::vector<std::int32_t> fileId;  // the file id codewords, 0..899 each
  std::string fileIdText;            // the same as digits, three a codeword: 471, 1 → "471001"
  std::optional<std::string> fileName;
  std::optional<std::int64_t> segmentCount;
  std::optional<std::int64_t> timeStamp;
  std::optional<std::string> sender;
  std::optional<std::string> addressee;
  std::optional<std::int64_t> fileSize;
  std::optional<std::int32_t> checksum;
  bool lastSegment = false;
  bool operator==(const MacroFields&) const = default;
};

struct DecodedSymbol {
  std::string resultText;             // "Text $$$…$$$\r\n" entries, as the window shows them
  std::vector<std::uint8_t> payload;  // text characters, byte values and digits, in order
  std::vector<DecodedBlock> blocks;
  std::vector<EciMark> ecis;
  std::optional<MacroFields> macro;
  // Codewords whose value the correction changed; an unread codeword corrected as an error counts
  // here, and the codeword decoder itself leaves erasuresCorrected at 0.
  std::int32_t errorsCorrected = 0;
  std::int32_t erasuresCorrected = 0;
  bool operator==(const DecodedSymbol&) const = default;
};

}  // namespace kelvaro
