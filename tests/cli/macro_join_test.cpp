// Joining Macro PDF417 segments: complete files come out whole and in index order, and every way a
// set of segments can fail to make one file is refused with its reason, segments counted from 1.
#include "cli/macro_join.h"

#include <gtest/gtest.h>

#include "cli/joined_text.h"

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
    segments.push_back({std::string("p").append(std::to_string(i)),
                        macro,
                        std::vector<std::uint8_t>(p.payload.begin(), p.payload.end()),
                        {}});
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

TEST(JoinSegments, ListsEverySymbolOfAFileInIndexOrder) {
  const std::vector<JoinedFile> files = JoinSegments(
      Segments({{1, kId, "B", {}, true}, {0, kId, "A", {}, false}, {1, kId, "B", {}, true}}));
  ASSERT_EQ(files.size(), 1u);
  std::vector<std::pair<std::string, std::int32_t>> sources;
  for (const SegmentSource& s : files[0].segments) sources.emplace_back(s.source, s.segmentIndex);
  EXPECT_EQ(sources,
            (std::vector<std::pair<std::string, std::int32_t>>{{"p1", 0}, {"p0", 1}, {"p2", 1}}));
}

// Each segment's marks, where the joined payload has them; a segment without a mark goes on in
// the default set only when that is the set in force before it.
TEST(JoinedText, IsReadInTheMarkedSetsAcrossSegments) {
  struct Part {
    std::string payload;
    std::vector<EciDesignator> ecis;
  };
  struct Case {
    const char* name;
    std::vector<Part> parts;
    std::optional<std::string> text;
  };
  for (const Case& c : {
           Case{"the default set throughout", {{"\xE9t", {}}, {"\xE9", {}}}, "\xC3\xA9t\xC3\xA9"},
           Case{"a UTF-8 character cut between two segments",
                {{"caf\xC3", {{26, 0}}}, {"\xA9!", {{26, 0}}}},
                "caf\xC3\xA9!"},
           Case{"a mark inside a segment moves with it",
                {{"a", {}}, {"b\xC3\xA9", {{26, 1}}}},
                "ab\xC3\xA9"},
           Case{"the default set marked, then no mark",
                {{"\xE9", {{3, 0}}}, {"\xE9", {}}},
                "\xC3\xA9\xC3\xA9"},
           Case{"UTF-8, then no mark", {{"a", {{26, 0}}}, {"b", {}}}, std::nullopt},
           Case{"a set ends a segment, then no mark",
                {{"a\xC3\xA9", {{26, 1}}}, {"b", {}}},
                std::nullopt},
           Case{"not valid in its set", {{"\xC3", {{26, 0}}}, {"b", {{26, 0}}}}, std::nullopt},
       }) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      pieces.push_back({static_cast<std::int32_t>(i), kId, c.parts[i].payload,
                        static_cast<std::int64_t>(c.parts.size()), false});
    }
    std::vector<Segment> segments = Segments(pieces);
    for (std::size_t i = 0; i < c.parts.size(); ++i) segments[i].ecis = c.parts[i].ecis;
    const std::vector<JoinedFile> files = JoinSegments(segments);
    ASSERT_EQ(files.size(), 1u) << c.name;
    EXPECT_EQ(JoinedText(files[0]), c.text) << c.name;
  }
  // A file with a hole has no text, even when the segments there would make one.
  const std::vector<JoinedFile> gap = JoinSegments(Segments({{0, kId, "A", 3, false}}));
  EXPECT_EQ(JoinedText(gap.at(0)), std::nullopt);
}

}  // namespace
}  // namespace kelvaro::cli
