// Control block fields, each decoded by the block decoders from its own default mode: text for
// names, numeric for counts, times, sizes and the checksum.
#include "decoder/macro_control_block.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"
#include "decoder/mode_walk.h"

namespace kelvaro {

namespace {

// The segment index is five digits behind the numeric decoder's leading 1: two codewords.
constexpr std::int32_t kIndexMarker = 100000;
constexpr std::int32_t kMaxIndex = 99999;
// Enough for any value the encoders write (a time stamp in seconds, a file size); more is refused
// rather than wrapped.
constexpr std::size_t kMaxFieldDigits = 18;
constexpr std::int64_t kMaxChecksum = 0xFFFF;

enum FieldDesignator : std::int32_t {
  kFileName = 0,
  kSegmentCount = 1,
  kTimeStamp = 2,
  kSender = 3,
  kAddressee = 4,
  kFileSize = 5,
  kChecksum = 6,
};

// Each file id codeword stands for three digits, leading zeros included.
void AppendFileIdDigits(std::int32_t codeword, std::string& text) {
  text += static_cast<char>('0' + codeword / 100);
  text += static_cast<char>('0' + codeword / 10 % 10);
  text += static_cast<char>('0' + codeword % 10);
}

bool IsFieldEnd(std::int32_t codeword) {
  return codeword == kMacroOptionalField || codeword == kMacroTerminator;
}

// A field's content through the block decoders, starting in `mode`; latches and byte shifts are
// allowed as in the data, any other mode codeword and an invalid number are not.
std::optional<std::vector<std::uint8_t>> DecodeField(std::span<const std::int32_t> codewords,
                                                     std::int32_t mode) {
  DecodedText out;
  ModeWalk walk{codewords, out, mode, mode};
  for (std::size_t i = 0; i < codewords.size(); ++i) {
    if (codewords[i] >= kFirstModeCodeword) {
      CutRun(walk, i + 1);
      if (walk.status != BlockStatus::kDecoded) return std::nullopt;
      if (!LatchOrShift(walk, codewords[i])) return std::nullopt;
      continue;
    }
    if (out.numericError) return std::nullopt;
    AddData(walk, i);
  }
  CutRun(walk, 0);
  // A refused piece leaves its bytes out of the field: the field is not known, not shortened.
  if (walk.status != BlockStatus::kDecoded || out.numericError || out.overflow) return std::nullopt;
  return std::move(out.content);
}

std::optional<std::string> TextField(std::span<const std::int32_t> codewords) {
  std::optional<std::vector<std::uint8_t>> content = DecodeField(codewords, kModeText);
  if (!content) return std::nullopt;
  return std::string(content->begin(), content->end());
}

std::optional<std::int64_t> NumericField(std::span<const std::int32_t> codewords) {
  const std::optional<std::vector<std::uint8_t>> digits = DecodeField(codewords, kModeNumeric);
  if (!digits || digits->empty() || digits->size() > kMaxFieldDigits) return std::nullopt;
  std::int64_t value = 0;
  for (const std::uint8_t digit : *digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

bool ParseField(std::int32_t designator, std::span<const std::int32_t> codewords,
                MacroFields& fields) {
  switch (designator) {
    case kFileName:
      return (fields.fileName = TextField(codewords)).has_value();
    case kSender:
      return (fields.sender = TextField(codewords)).has_value();
    case kAddressee:
      return (fields.addressee = TextField(codewords)).has_value();
    case kSegmentCount:
      return (fields.segmentCount = NumericField(codewords)).has_value();
    case kTimeStamp:
      return (fields.timeStamp = NumericField(codewords)).has_value();
    case kFileSize:
      return (fields.fileSize = NumericField(codewords)).has_value();
    case kChecksum: {
      const std::optional<std::int64_t> checksum = NumericField(codewords);
      if (!checksum || *checksum > kMaxChecksum) return false;
      fields.checksum = static_cast<std::int32_t>(*checksum);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool ParseMacroControlBlock(std::span<const std::int32_t> block, MacroFields& fields) {
  if (block.size() < 2 || block[0] >= kFirstModeCodeword || block[1] >= kFirstModeCodeword) {
    return false;
  }
  const std::int32_t index = block[0] * 900 + block[1] - kIndexMarker;
  if (index < 0 || index > kMaxIndex) return false;
  fields.segmentIndex = index;

  std::size_t next = 2;
  for (; next < block.size() && !IsFieldEnd(block[next]); ++next) {
    if (block[next] >= kFirstModeCodeword) return false;
    fields.fileId.push_back(block[next]);
    AppendFileIdDigits(block[next], fields.fileIdText);
  }
  while (next < block.size()) {
    if (block[next] == kMacroTerminator) {
      fields.lastSegment = true;
      return next + 1 == block.size();
    }
    // An optional field: its designator, then its codewords up to the next field or the end.
    if (next + 1 >= block.size()) return false;
    const std::int32_t designator = block[next + 1];
    const std::size_t first = next + 2;
    std::size_t end = first;
    while (end < block.size() && !IsFieldEnd(block[end])) ++end;
    if (!ParseField(designator, block.subspan(first, end - first), fields)) return false;
    next = end;
  }
  return true;
}

}  // namespace kelvaro
