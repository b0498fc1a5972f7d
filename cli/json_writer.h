// The terminal tool's --json output: one JSON object a picture, on one line, with every symbol
// read from it as plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/macro_join.h"
#include "cli/picture_read.h"

namespace kelvaro::cli {

// A JSON string literal. Control characters are escaped; bytes that are not valid UTF-8 (file
// names need not be) become U+FFFD, so the output is always valid JSON.
std::string JsonString(std::string_view text);

std::string Base64(std::span<const std::uint8_t> bytes);

// The words --json gives a read's status ("read", "not found", "timed out", …) and a block's mode.
const char* StatusName(ReadStatus status);
const char* ModeName(ContentMode mode);

// {"file":…,"status":…,"symbols":[…]} and a line feed; with `maskDocuments` the personal fields
// of a symbol's document show "*". With `severalSymbols` (every symbol was asked for) it ends
// with "unreadRegions": the places that looked like a symbol and could not be read.
std::string PictureJson(const PictureRead& read, bool maskDocuments = false,
                        bool severalSymbols = false);

// {"fileId":…,"fileIdText":…,"complete":…,"segments":[…],"payloadBase64":…,"payloadHex":…,
// "text":…,"problems":[…]} and a line feed: one file of --join; the payload and `text` (the
// joined text, or none) are null unless it is complete.
std::string JoinedFileJson(const JoinedFile& file, const std::optional<std::string>& text);

}  // namespace kelvaro::cli
