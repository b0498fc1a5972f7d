// What a read found, as plain data: the outcome, the content in its several forms, where the
// symbol lies in the picture, its dimensions, and its Macro PDF417 fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelvaro/document.h"

namespace kelvaro {

// kTooLarge: the picture alone needs more memory than ReadOptions::memoryBudget holds.
// kTimedOut: the read went past ReadOptions::timeLimit.
enum class ReadStatus : std::uint8_t {
  kRead,
  kNotFound,
  kPictureError,
  kCancelled,
  kTooLarge,
  kTimedOut,
};

enum class ContentMode : std::uint8_t { kText, kByte, kNumeric };

// One block of the content: text characters, byte values or numeric digits, without markers.
struct ContentBlock {
  ContentMode mode = ContentMode::kText;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

// An ECI designator and the payload offset from which it applies.
struct EciDesignator {
  std::int32_t designator = 0;
  std::size_t position = 0;
  friend bool operator==(const EciDesignator&, const EciDesignator&) = default;
};

// The Macro PDF417 control block of one segment of a file spread over several symbols.
struct MacroSegment {
  std::int32_t segmentIndex = 0;
  std::vector<std::int32_t> fileId;  // codewords 0..899
  // The file id as its digits, three a codeword with leading zeros (471, 1: "471001"), as the
  // messages show it and encoders are given it.
  std::string fileIdText;
  std::optional<std::string> fileName;
  std::optional<std::int64_t> segmentCount;
  std::optional<std::int64_t> timeStamp;
  std::optional<std::string> sender;
  std::optional<std::string> addressee;
  std::optional<std::int64_t> fileSize;
  std::optional<std::int32_t> checksum;
  bool lastSegment = false;
  friend bool operator==(const MacroSegment&, const MacroSegment&) = default;
};

// In picture coordinates: x from the left, y from the top row down.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct ReadResult {
  ReadStatus status = ReadStatus::kNotFound;
  // The rest is filled only for kRead.
  std::vector<std::uint8_t> payload;  // the content bytes exactly as encoded
  std::string resultText;             // "Text $$$…$$$\r\n" entries, one a block
  std::vector<ContentBlock> blocks;
  std::optional<std::string> text;  // the content as UTF-8 when its character set is known
  std::vector<EciDesignator> ecis;
  // The symbol's outer corners in picture pixels: top left, top right, bottom right, bottom left
  // as the symbol reads (the start pattern on the left, for a symbol sideways or upside down its
  // first row on top, wherever that lies in the picture); for one mirrored top to bottom, its
  // higher corners first.
  std::array<Point, 4> corners{};
  std::int32_t rows = 0;
  std::int32_t columns = 0;  // data columns
  std::int32_t ecLevel = 0;
  std::int32_t errorsCorrected = 0;
  std::int32_t erasuresCorrected = 0;
  // The threshold attempt that read it, 0..19 (for one of several symbols, the attempt whose
  // threshold its region was read at).
  std::int32_t attempt = -1;
  std::int32_t extendedAttempt = -1;  // or the extended attempt that did, after all twenty failed
  std::int32_t threshold = 0;
  std::optional<MacroSegment> macro;

  // How the symbol was found and what form it has.
  // Degrees clockwise, as the picture is seen, of the copy that was read (0..359; 0 for the
  // twenty attempts), and whether the symbol lay mirrored top to bottom in it.
  std::int32_t turn = 0;
  bool mirrored = false;
  // Compact PDF417: read without a right side (no right indicator, a one-module stop bar).
  bool compact = false;

  // On the first result of a read asked for several symbols (maxSymbols above 1): the places
  // that showed a start and a stop side, as a symbol has them, where no symbol could be read.
  std::int32_t unreadRegions = 0;

  // For kPictureError: why the picture cannot be read ("the picture has no pixels", …).
  std::string error;
  // The licence, ID card or boarding pass the payload holds, read into fields; absent when the
  // payload is none of them.
  std::optional<Document> document;
  friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

}  // namespace kelvaro
