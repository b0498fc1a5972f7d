// JSON by hand: the objects are small and flat, and their field order stays as documented.
#include "cli/json_writer.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "cli/document_json.h"

namespace kelvaro::cli {

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text) {
  // The cast to unsigned matters where char is signed: 0xC3 would otherwise be negative and fail
  // every range test below.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Reads a byte without a check, so `text` must not be empty; the loop in JsonString sees to
  // that.
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms of
  // ASCII, so they all fall through to the 0 below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the loop could read past it.
  if (text.size() < length) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC, the euro sign.
  std::uint32_t code = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 AF decodes to 0x2F, below 0x800 and so
  // overlong; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last code
  // point.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHexByte(std::string& out, std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 0x0F]);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(2 * bytes.size());
  for (const std::uint8_t b : bytes) AppendHexByte(out, b);
  return out;
}

const char* Boolean(bool value) {
  return value ? "true" : "false";
}

// Writes a leading comma, so the object must already hold a member. A missing value gives null
// rather than no key, and `name` goes in unescaped, so it must need no escaping. The type is
// chosen at compile time because std::to_string takes no string.
template <typename T>
void Field(std::string& out, const char* name, const std::optional<T>& value) {
  out += ",\"";
  out += name;
  out += "\":";
  if (!value) {
    out += "null";
  } else if constexpr (std::is_same_v<T, std::string>) {
    out += JsonString(*value);
  } else {
    out += std::to_string(*value);
  }
}

// "fileId":[…],"fileIdText":"…"
std::string FileIdJson(const std::vector<std::int32_t>& codewords, const std::string& digits) {
  // Gives two members without braces, so that MacroJson and JoinedFileJson can each place them
  // inside an object of their own.
  std::string out = "\"fileId\":[";
  for (std::size_t i = 0; i < codewords.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(codewords[i]);
  }
  out += "],\"fileIdText\":" + JsonString(digits);
  return out;
}

std::string MacroJson(const MacroSegment& macro) {
  std::string out = "{\"segmentIndex\":" + std::to_string(macro.segmentIndex) + ',' +
                    FileIdJson(macro.fileId, macro.fileIdText);
  Field(out, "segmentCount", macro.segmentCount);
  Field(out, "fileName", macro.fileName);
  Field(out, "timeStamp", macro.timeStamp);
  Field(out, "sender", macro.sender);
  Field(out, "addressee", macro.addressee);
  Field(out, "fileSize", macro.fileSize);
  Field(out, "checksum", macro.checksum);
  out += ",\"lastSegment\":";
  out += Boolean(macro.lastSegment);
  out += '}';
  return out;
}

std::string SymbolJson(const ReadResult& r, bool maskDocument) {
  std::string out = "{\"payloadBase64\":" + JsonString(Base64(r.payload)) +
                    ",\"payloadHex\":" + JsonString(Hex(r.payload));
  out += ",\"text\":";
  // Without text the member is null, while the Base64 and hex forms above still carry the
  // payload's bytes.
  out += r.text ? JsonString(*r.text) : "null";
  out += ",\"blocks\":[";
  for (std::size_t i = 0; i < r.blocks.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"mode\":\"";
    out += ModeName(r.blocks[i].mode);
    out += "\",\"hex\":" + JsonString(Hex(r.blocks[i].bytes)) + '}';
  }
  out += "],\"eci\":[";
  for (std::size_t i = 0; i < r.ecis.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"designator\":" + std::to_string(r.ecis[i].designator) +
           ",\"position\":" + std::to_string(r.ecis[i].position) + '}';
  }
  out += "],\"macro\":";
  out += r.macro ? MacroJson(*r.macro) : "null";
  out += ",\"corners\":[";
  for (std::size_t i = 0; i < r.corners.size(); ++i) {
    if (i > 0) out += ',';
    out += '[' + std::to_string(r.corners[i].x) + ',' + std::to_string(r.corners[i].y) + ']';
  }
  out += "],\"rows\":" + std::to_string(r.rows) + ",\"columns\":" + std::to_string(r.columns) +
         ",\"level\":" + std::to_string(r.ecLevel) +
         ",\"corrected\":{\"errors\":" + std::to_string(r.errorsCorrected) +
         ",\"erasures\":" + std::to_string(r.erasuresCorrected) +
         "},\"attempt\":" + std::to_string(r.attempt) +
         ",\"threshold\":" + std::to_string(r.threshold);
  out += ",\"turn\":" + std::to_string(r.turn) + ",\"mirrored\":" + Boolean(r.mirrored) +
         ",\"compact\":" + Boolean(r.compact);
  // DocumentJson gives "null" for a symbol without a document, so the key is present for every
  // symbol.
  out += ",\"document\":" + DocumentJson(r.document, maskDocument) + '}';
  return out;
}

}  // namespace

const char* StatusName(ReadStatus status) {
  switch (status) {
    case ReadStatus::kRead:
      return "read";
    case ReadStatus::kNotFound:
      return "not found";
    case ReadStatus::kPictureError:
      return "picture error";
    case ReadStatus::kCancelled:
      return "cancelled";
    case ReadStatus::kTooLarge:
      return "too large";
    case ReadStatus::kTimedOut:
      return "timed out";
  }
  return "not found";
}

const char* ModeName(ContentMode mode) {
  switch (mode) {
    case ContentMode::kByte:
      return "byte";
    case ContentMode::kNumeric:
      return "numeric";
    case ContentMode::kText:
      // Text shares the return below with any value outside the enumeration.
      break;
  }
  return "text";
}

std::string JsonString(std::string_view text) {
  // Takes one UTF-8 sequence a turn and removes at least one byte each time, so the loop ends on
  // any input and the result is valid UTF-8 even when the input is not.
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<std::uint8_t>(text[0]);
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out += "\\ufffd";
      // Only one byte is dropped, so that a valid character right after a bad byte survives. A cut
      // E2 82 at the end therefore gives two replacement characters.
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      AppendHexByte(out, c);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out += '"';
  return out;
}

std::string Base64(std::span<const std::uint8_t> bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Three bytes, or a started group of them, take four characters: 4 bytes need (4 + 2) / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Bytes beyond the end count as zero and their characters become '='. A lone 0x4D gives the
    // group 0x4D0000, whose first two indexes are 19 and 16, so the result is "TQ==".
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                                (left > 2 ? static_cast<std::uint32_t>(bytes[i + 2]) : 0);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::string PictureJson(const PictureRead& read, bool maskDocuments, bool severalSymbols) {
  std::string out = "{\"file\":" + JsonString(read.file) + ",\"status\":\"";
  // A picture that failed to load leaves here, before its results are looked at. Past this point
  // there must be at least one result, or at(0) throws.
  if (!read.loaded) {
    out += "picture error\",\"error\":" + JsonString(read.failure) + ",\"symbols\":[]}\n";
    return out;
  }
  out += StatusName(read.results.at(0).status);
  out += "\",\"symbols\":[";
  // A flag rather than an index decides the comma, because results that were not read are skipped:
  // if the first one is, an index test would put a comma before the first symbol.
  bool first = true;
  for (const ReadResult& result : read.results) {
    if (result.status != ReadStatus::kRead) continue;
    if (!first) out += ',';
    first = false;
    out += SymbolJson(result, maskDocuments);
  }
  out += ']';
  if (severalSymbols) {
    out += ",\"unreadRegions\":" + std::to_string(read.results.at(0).unreadRegions);
  }
  // The line feed ends the record. JsonString escapes those inside strings, so each picture takes
  // exactly one line.
  out += "}\n";
  return out;
}

std::string JoinedFileJson(const JoinedFile& file, const std::optional<std::string>& text) {
  const bool complete = file.failure.empty();
  std::string out = '{' + FileIdJson(file.fileId, file.fileIdText) + ",\"complete\":";
  out += Boolean(complete);
  out += ",\"segments\":[";
  // The segments are listed for an incomplete file too, which shows what was found beside the
  // problem given below.
  for (std::size_t i = 0; i < file.segments.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"file\":" + JsonString(file.segments[i].source) +
           ",\"segmentIndex\":" + std::to_string(file.segments[i].segmentIndex) + '}';
  }
  out += "],\"payloadBase64\":";
  out += complete ? JsonString(Base64(file.payload)) : "null";
  out += ",\"payloadHex\":";
  out += complete ? JsonString(Hex(file.payload)) : "null";
  out += ",\"text\":";
  // An incomplete file gets null even when the caller passes a text, in line with its payload
  // members.
  out += complete && text ? JsonString(*text) : "null";
  out += ",\"problems\":[";
  if (!complete) out += JsonString(file.failure);
  out += "]}\n";
  return out;
}

}  // namespace kelvaro::cli
