// The present decoder writes a result text and a content; the record's blocks are read back
// from the text's entries, whose markers the walk writes.
#include "recognizer/driver/decode_adapter.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "decoder/decode_codewords.h"
#include "decoder/decoded_text.h"
#include "decoder/reed_solomon.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kMaxSequence = 928;

// The decoder keeps its working state module-wide: one decoding at a time, whatever thread reads.
std::mutex decoderInUse;
constexpr std::int32_t kResultTextBytes = 10000;

std::uint8_t HexValue(char digit) {
  return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
}

// The entries "Text $$$…$$$\r\n", "Byte $$$HH…$$$\r\n" and "Number $$$ …$$$\r(\n)" as blocks.
// A text entry ends at the first "$$$\r" after its start: text holding that sequence itself is
// cut there, which shifts the blocks but never the payload.
std::vector<DecodedBlock> BlocksOfResultText(std::string_view text) {
  struct Entry {
    std::string_view head;
    BlockMode mode;
  };
  constexpr std::array<Entry, 3> kEntries{{{"Text $$$", BlockMode::kText},
                                           {"Byte $$$", BlockMode::kByte},
                                           {"Number $$$ ", BlockMode::kNumeric}}};
  std::vector<DecodedBlock> blocks;
  while (!text.empty()) {
    const Entry* entry = nullptr;
    for (const Entry& candidate : kEntries) {
      if (text.starts_with(candidate.head)) entry = &candidate;
    }
    if (entry == nullptr) break;
    text.remove_prefix(entry->head.size());
    const std::size_t end = text.find("$$$\r");
    if (end == std::string_view::npos) break;
    const std::string_view body = text.substr(0, end);
    text.remove_prefix(end + 4);
    if (text.starts_with('\n')) text.remove_prefix(1);

    DecodedBlock block{entry->mode, {}};
    if (entry->mode == BlockMode::kByte) {
      for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        block.bytes.push_back(
            static_cast<std::uint8_t>(HexValue(body[i]) << 4 | HexValue(body[i + 1])));
      }
    } else if (body != "<xxx>") {
      block.bytes.assign(body.begin(), body.end());
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void FillFromDecodedText(std::string_view text, std::span<const std::uint8_t> content,
                         std::int32_t corrected, DecodedSymbol& symbol) {
  symbol = DecodedSymbol{};
  symbol.resultText.assign(text);
  symbol.payload.assign(content.begin(), content.end());
  symbol.blocks = BlocksOfResultText(text);
  symbol.errorsCorrected = corrected;
}

}  // namespace

std::int32_t DecodeIntoSymbol(const PDF417& object, DecodedSymbol& symbol) {
  std::array<char, kResultTextBytes> resultText{};
  const std::lock_guard lock(decoderInUse);
  const std::int32_t result = DecodeCodewords(object, resultText);
  if (result < 0) return result;
  FillFromDecodedText(
      std::string_view(resultText.data(), ::strnlen(resultText.data(), resultText.size())),
      DecodedContent(), result, symbol);
  return result;
}

std::int32_t DecodeIntoSymbol(std::span<const std::int32_t> codewords, std::int32_t ecLevel,
                              DecodedSymbol& symbol) {
  const auto n = static_cast<std::int32_t>(codewords.size());
  if (ecLevel < 0 || ecLevel > 8 || n > kMaxSequence) return -1;
  const std::int32_t ecCount = 2 << ecLevel;
  if (ecCount >= n) return -1;
  std::vector<std::int32_t> sequence(codewords.begin(), codewords.end());
  const std::lock_guard lock(decoderInUse);
  const std::int32_t corrected = CorrectCodewords(sequence, n, ecCount);
  if (corrected < 0) return -1;
  // A descriptor that disagrees with the level would walk into the check codewords.
  if (sequence[0] != n - ecCount) return -1;
  if (DecodeDataCodewords(sequence) != kWalkDone) return -2;
  FillFromDecodedText(DecodedText(), DecodedBytes(), corrected, symbol);
  return corrected;
}

std::optional<std::string> SymbolTextAsUtf8(const DecodedSymbol& symbol) {
  if (!symbol.ecis.empty()) return std::nullopt;
  std::string text;
  text.reserve(symbol.payload.size());
  for (const std::uint8_t byte : symbol.payload) {
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      text.push_back(static_cast<char>(0xC0 | byte >> 6));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

}  // namespace kelvaro
