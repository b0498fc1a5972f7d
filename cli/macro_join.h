// Putting a file spread over Macro PDF417 symbols back together: the segments of all pictures
// grouped by file id and laid end to end in the order of their segment index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelvaro/read_result.h"

namespace kelvaro::cli {

struct Segment {
  std::string source;  // the picture it came from, for messages
  MacroSegment macro;
  std::vector<std::uint8_t> payload;
  std::vector<EciDesignator> ecis;  // the symbol's character-set marks in its payload
};

// A symbol a joined file was made from: its picture and its own segment index, from 0.
struct SegmentSource {
  std::string source;
  std::int32_t segmentIndex = 0;
};

struct JoinedFile {
  std::vector<std::int32_t> fileId;
  std::string fileIdText;  // its digits, as the segments give them
  std::vector<std::uint8_t> payload;
  std::string failure;  // empty when every segment is there and they agree
  // Every symbol given for the file, in the order of their index (the same index as given).
  std::vector<SegmentSource> segments;
  // For a complete file, the payload's character-set marks: each segment's own, moved to where
  // the segment lies. None when a segment's set is not known: a segment without a mark at its
  // start after one that ended in a set other than the default, since it may go on in that set
  // or begin in the default one.
  std::optional<std::vector<EciDesignator>> ecis;
};

// One entry a file id, in the order its first segment was given. A file fails when a segment
// index in 0..count-1 is missing (the count from the segment count field, else from the segment
// flagged last), when two symbols of one index differ, or when its segments disagree on the
// count. The failures count segments from 1, as a person does: index 1 is "segment 2".
std::vector<JoinedFile> JoinSegments(const std::vector<Segment>& segments);

// The file id as the messages and headers show it: its digits, or "(empty)" when it has none.
std::string ShownFileId(const std::string& fileIdText);

}  // namespace kelvaro::cli
