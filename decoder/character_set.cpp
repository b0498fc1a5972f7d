// Single-byte sets through their upper-half tables, UTF-8 by validation, ASCII and the ISO 646
// invariant set by range checks; the multi-byte sets go to their own converter.
#include "decoder/character_set.h"

#include <string_view>

#include "decoder/character_set_multibyte.h"
#include "decoder/character_set_tables.h"

namespace kelvaro {

namespace {

namespace tables = character_set_tables;

constexpr std::int32_t kUtf8 = 26;
constexpr std::int32_t kAscii = 27;
constexpr std::int32_t kIso646Invariant = 170;

// The positions that national variants of ISO 646 give other characters.
constexpr std::string_view kIso646Variant = "#$@[\\]^`{|}~";

// The upper half for a single-byte designator; nullptr for ISO 8859-1, whose bytes are their own
// code points, and for designators that are not single-byte sets.
const tables::UpperHalf* UpperHalfFor(std::int32_t designator, bool& latin1) {
  latin1 = false;
  switch (designator) {
    case 0:
    case 2:
      return &tables::kCp437;
    case 1:
    case 3:
      latin1 = true;
      return nullptr;
    case 4:
      return &tables::kIso8859_2;
    case 5:
      return &tables::kIso8859_3;
    case 6:
      return &tables::kIso8859_4;
    case 7:
      return &tables::kIso8859_5;
    case 8:
      return &tables::kIso8859_6;
    case 9:
      return &tables::kIso8859_7;
    case 10:
      return &tables::kIso8859_8;
    case 11:
      return &tables::kIso8859_9;
    case 12:
      return &tables::kIso8859_10;
    case 13:
      return &tables::kIso8859_11;
    case 15:
      return &tables::kIso8859_13;
    case 16:
      return &tables::kIso8859_14;
    case 17:
      return &tables::kIso8859_15;
    case 18:
      return &tables::kIso8859_16;
    case 21:
      return &tables::kWindows1250;
    case 22:
      return &tables::kWindows1251;
    case 23:
      return &tables::kWindows1252;
    case 24:
      return &tables::kWindows1256;
    default:
      return nullptr;
  }
}

void AppendCodePoint(std::string& out, std::uint32_t point) {
  const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | point >> 6);
    put(0x80 | (point & 0x3F));
  } else {
    // The tables hold only code points of the Basic Multilingual Plane.
    put(0xE0 | point >> 12);
    put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const std::uint8_t next = bytes[i + k];
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> BytesAsUtf8(std::span<const std::uint8_t> bytes,
                                       std::int32_t designator) {
  if (designator == kUtf8) {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
  }
  if (IsMultiByteSet(designator)) return MultiByteAsUtf8(bytes, designator);
  if (designator == kIso646Invariant) {
    for (const std::uint8_t byte : bytes) {
      if (byte >= 0x80 || kIso646Variant.find(static_cast<char>(byte)) != std::string_view::npos) {
        return std::nullopt;
      }
    }
    return std::string(bytes.begin(), bytes.end());
  }
  bool latin1 = false;
  const tables::UpperHalf* upper = UpperHalfFor(designator, latin1);
  if (designator != kAscii && upper == nullptr && !latin1) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80 || latin1) {
      AppendCodePoint(out, byte);
      continue;
    }
    if (upper == nullptr) return std::nullopt;  // ASCII
    const std::uint16_t point = (*upper)[static_cast<std::size_t>(byte - 0x80)];
    if (point == 0) return std::nullopt;
    AppendCodePoint(out, point);
  }
  return out;
}

std::optional<std::string> ContentAsUtf8(const DecodedSymbol& symbol) {
  const std::span<const std::uint8_t> payload(symbol.payload);
  std::string text;
  std::size_t start = 0;
  std::int32_t designator = kDefaultEci;
  // Marks in payload order; a mark repeating the set in force does not cut its stretch, so that
  // a UTF-8 sequence may run across it.
  const auto flush = [&](std::size_t end) {
    const std::optional<std::string> part =
        BytesAsUtf8(payload.subspan(start, end - start), designator);
    if (part) text += *part;
    start = end;
    return part.has_value();
  };
  for (const EciMark& mark : symbol.ecis) {
    if (mark.position < start || mark.position > payload.size()) return std::nullopt;
    if (mark.designator == designator) continue;
    if (!flush(mark.position)) return std::nullopt;
    designator = mark.designator;
  }
  if (!flush(payload.size())) return std::nullopt;
  return text;
}

}  // namespace kelvaro
