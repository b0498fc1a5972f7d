// Joining Macro PDF417 segments: complete files come out whole and in index order, and every way a
// set of segments can fail to make one file is refused with its reason, segments counted from 1.
#include "cli/macro_join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvaro::cli {
namespace {

// A file id as the decoder gives it: its codewords and their digits.
struct FileId {
  std::vector<std::int32_t> codewords;
  std::string digits;
};

struct Piece {
  std::int32_t index;
  FileId fileId;
  std::string payload;
  std::optional<std::int64_t> count;
  bool last;
};

std::vector<Segment> Segments(const std::vector<Piece>& pieces) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    MacroSegment macro;
    macro.segmentIndex = p.index;
    macro.fileId = p.fileId.codewords;
    macro.fileIdText = p.fileId.digits;
    macro.segmentCount = p.count;
    macro.lastSegment = p.last;
    segments.push_back({std::string("p").append(std::to_string(i)), macro,
                        std::vector<std::uint8_t>(p.payload.begin(), p.payload.end()), {}});
  }
  return segments;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const FileId kId = {{1, 2}, "001002"};

TEST(JoinSegments, CompleteFilesComeOutInIndexOrder) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string joined;
  };
  for (const Case& c : {
           Case{"given out of order, count known from the last",
                {{2, kId, "C", {}, true}, {0, kId, "A", {}, false}, {1, kId, "B", {}, false}},
                "ABC"},
           Case{"count field without a last flag",
                {{1, kId, "B", 2, false}, {0, kId, "A", 2, false}},
                "AB"},
           Case{"the same segment read twice",
                {{0, kId, "A", 2, false}, {0, kId, "A", 2, false}, {1, kId, "B", 2, true}},
                "AB"},
           Case{"a single segment", {{0, kId, "ALONE", {}, true}}, "ALONE"},
       }) {
    const std::vector<JoinedFile> files = JoinSegments(Segments(c.pieces));
    ASSERT_EQ(files.size(), 1u) << c.name;
    EXPECT_EQ(files[0].failure, "") << c.name;
    EXPECT_EQ(Text(files[0].payload), c.joined) << c.name;
  }
}

TEST(JoinSegments, FilesThatDoNotAddUpAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string failure;
  };
  for (const Case& c : {
           Case{"a segment missing",
                {{0, kId, "A", {}, false}, {2, kId, "C", {}, true}},
                "file id 001002: segment 2 of 3 is missing"},
           Case{"no last segment and no count",
                {{0, kId, "A", {}, false}},
                "file id 001002: the last segment is missing, so the count is not known"},
           Case{"two symbols of one index differ",
                {{0, kId, "A", {}, false}, {0, kId, "X", {}, false}, {1, kId, "B", {}, true}},
                "file id 001002: segment 1 of p0 and of p1 differ"},
           Case{"counts disagree",
                {{0, kId, "A", 2, false}, {1, kId, "B", 3, true}},
                "file id 001002: the segments disagree on their count (2 and 3)"},
           Case{"last flag and count disagree",
                {{0, kId, "A", 3, false}, {1, kId, "B", {}, true}},
                "file id 001002: segment 2 is marked last but the count is 3"},
           Case{"two last segments",
                {{0, kId, "A", {}, true}, {1, kId, "B", {}, true}},
                "file id 001002: segments 1 and 2 are both marked last"},
           Case{"an index beyond the count",
                {{0, kId, "A", 2, false}, {1, kId, "B", 2, false}, {5, kId, "F", 2, false}},
                "file id 001002: segment 6 lies beyond the count of 2"},
           Case{"the first segment missing, of a file without an id",
                {{1, {}, "B", 2, true}},
                "file id (empty): segment 1 of 2 is missing"},
       }) {
    const std::vector<JoinedFile> files = JoinSegments(Segments(c.pieces));
    ASSERT_EQ(files.size(), 1u) << c.name;
    EXPECT_EQ(files[0].failure, c.failure) << c.name;
    EXPECT_TRUE(files[0].payload.empty()) << c.name;
  }
}

TEST(JoinSegments, SegmentsOfSeveralFilesStayApart) {
  const FileId other = {{7}, "007"};
  const std::vector<JoinedFile> files = JoinSegments(Segments({{1, other, "y", {}, true},
                                                               {0, kId, "A", {}, false},
                                                               {0, other, "x", {}, false},
                                                               {1, kId, "B", {}, true}}));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].fileId, other.codewords);  // in the order their first segment came
  EXPECT_EQ(files[0].fileIdText, "007");
  EXPECT_EQ(Text(files[0].payload), "xy");
  EXPECT_EQ(files[1].fileId, kId.codewords);
  EXPECT_EQ(files[1].fileIdText, "001002");
  EXPECT_EQ(Text(files[1].payload), "AB");
}

}  // namespace
}  // namespace kelvaro::cli
