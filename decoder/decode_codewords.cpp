// Decoder entry: the flattened sequence, its correction and the walk that cuts the data
// codewords into blocks at the mode codewords.
#include "decoder/decode_codewords.h"

#include <algorithm>
#include <array>

#include "decoder/decode_block.h"
#include "decoder/decoded_text.h"
#include "decoder/reed_solomon.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kEndMark = -200;
// Above this, two positions share one power of 3 and the correction cannot tell them apart.
constexpr std::int32_t kMaxCodewords = 928;

struct DecoderState {
  // The flattened sequence and its end mark.
  std::array<std::int32_t, kMatrixRows * kMaxDataColumns + 1> codewords{};
  std::array<bool, kMatrixRows * kMaxDataColumns> unread{};
  std::array<std::uint8_t, kMaxDecodedTextLength> content{};
  std::int32_t contentLength = 0;
};

DecoderState decoder;

}  // namespace

std::int32_t DecodeDataCodewords(std::span<const std::int32_t> sequence) {
  ResetDecodedText();
  const auto n = static_cast<std::int64_t>(sequence.size());
  if (n == 0) return kWalkNoCodewords;
  const std::int32_t length = sequence[0];
  if (length == 0) return kWalkZeroLength;

  std::int32_t latched = kModeText;
  std::int32_t pending = kModeText;
  // Text resumes after a shifted byte in the sub-mode it had before the shift; every other mode
  // codeword starts the next text in Alpha.
  TextSubMode textSubMode = TextSubMode::kAlpha;
  std::size_t runStart = 1;
  std::size_t runLength = 0;
  const auto cut = [&](std::size_t next) {
    if (runLength > 0) DecodeBlock(sequence.subspan(runStart, runLength), latched, textSubMode);
    runStart = next;
    runLength = 0;
  };

  for (std::int32_t j = 1; j < length; ++j) {
    if (j >= n) return kWalkPastEnd;
    const auto index = static_cast<std::size_t>(j);
    const std::int32_t v = sequence[index];
    if (v >= kFirstModeCodeword) {
      cut(index + 1);
      switch (v) {
        case kModeText:
        case kModeByte:
        case kModeNumeric:
        case kModeByteGroups:
          latched = pending = v;
          textSubMode = TextSubMode::kAlpha;
          break;
        case kModeByteShift:
          pending = kModeByteShift;
          break;
        default:
          textSubMode = TextSubMode::kAlpha;
          break;
      }
      continue;
    }
    if (NumericError()) return kWalkAfterBadNumber;
    ++runLength;
    if (pending != latched) {
      DecodeBlock(sequence.subspan(index, 1), pending, textSubMode);
      runStart = index + 1;
      runLength = 0;
      pending = latched;
    }
  }
  cut(0);
  return DecodedTextOverflowed() ? kWalkTextTooLong : kWalkDone;
}

std::int32_t DecodeCodewords(const PDF417& object, std::span<char> resultText) {
  if (object.rowCount < 0 || object.rowCount > kMatrixRows || object.columnCount < 0 ||
      object.columnCount > kMaxDataColumns) {
    return -1;
  }
  const std::int32_t n = object.rowCount * object.columnCount;
  if (n > kMaxCodewords) return -1;

  for (std::int32_t r = 0; r < object.rowCount; ++r) {
    for (std::int32_t k = 0; k < object.columnCount; ++k) {
      const auto index = static_cast<std::size_t>(r * object.columnCount + k);
      const std::int32_t cell = object.Cell(r, k + 1);
      decoder.unread[index] = cell == -1;
      decoder.codewords[index] = cell == -1 ? 0 : cell;
    }
  }
  decoder.codewords[static_cast<std::size_t>(n)] = kEndMark;

  // Taken as read: the error-correction level found in the row indicators is not used.
  const std::int32_t ecCount = n - decoder.codewords[0];
  // Every symbol carries at least two error-correction codewords; fewer means the length
  // descriptor was misread and nothing would be checked.
  if (ecCount == 0 || ecCount == 1) return -1;

  const std::int32_t corrected = CorrectCodewords(decoder.codewords, n, ecCount);
  if (corrected < 0) return -1;
  // An unread cell that the correction left at 0 would put a guess into the text.
  for (std::int32_t i = 0; i < n; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (decoder.unread[index] && decoder.codewords[index] == 0) return -1;
  }

  const auto sequence =
      std::span<const std::int32_t>(decoder.codewords).first(static_cast<std::size_t>(n));
  if (DecodeDataCodewords(sequence) != kWalkDone) return -2;

  const std::string_view text = DecodedText();
  if (resultText.size() <= text.size()) return -2;
  std::copy(text.begin(), text.end(), resultText.begin());
  resultText[text.size()] = '\0';

  const std::span<const std::uint8_t> content = DecodedBytes();
  std::copy(content.begin(), content.end(), decoder.content.begin());
  decoder.contentLength = static_cast<std::int32_t>(content.size());
  return corrected;
}

std::span<const std::uint8_t> DecodedContent() {
  return std::span<const std::uint8_t>(decoder.content.data(),
                                       static_cast<std::size_t>(decoder.contentLength));
}

}  // namespace kelvaro
