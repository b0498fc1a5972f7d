// The same segment read from two pictures is taken once; everything else that does not add up is
// refused with the reason, since a joined file with a hole or a stranger in it is a wrong payload.
#include "cli/macro_join.h"

#include <algorithm>
#include <map>
#include <optional>

#include "kelvaro/payload_text.h"

namespace kelvaro::cli {

namespace {

// The marks of the payload that `byIndex`'s segments make end to end, or none when a segment's set
// is not known.
std::optional<std::vector<EciDesignator>> JoinedMarks(
    const std::map<std::int32_t, const Segment*>& byIndex) {
  std::vector<EciDesignator> marks;
  std::size_t offset = 0;
  // The payload starts in the default set, so a first segment without a mark at its start is
  // accepted. A set stays in force across the segment border until another mark replaces it.
  std::int32_t inForce = kDefaultEci;
  for (const auto& [index, segment] : byIndex) {
    // Looking at the front mark alone counts on a segment's marks being in order of position.
    const bool markedAtStart = !segment->ecis.empty() && segment->ecis.front().position == 0;
    // If segment 0 ends in a set other than the default and segment 1 has its first mark at
    // position 5, the set of bytes 0 to 4 of segment 1 is open, so the whole file gets no marks.
    if (!markedAtStart && inForce != kDefaultEci) return std::nullopt;
    for (const EciDesignator& mark : segment->ecis) {
      // Positions are moved from the segment to the joined payload: after a first segment of 100
      // bytes, a mark at 5 in the second lands at 105.
      marks.push_back({mark.designator, offset + mark.position});
      inForce = mark.designator;
    }
    offset += segment->payload.size();
  }
  return marks;
}

// A segment index as the messages count segments: from 1.
std::string Numbered(std::int64_t index) {
  return std::to_string(index + 1);
}

}  // namespace

std::string ShownFileId(const std::string& fileIdText) {
  return fileIdText.empty() ? "(empty)" : fileIdText;
}

// Works in three steps for each file: check that segments agree, settle the count and look for
// gaps, then join. The groups and the index map hold pointers into the segments argument, so that
// vector must stay unchanged during the call.
std::vector<JoinedFile> JoinSegments(const std::vector<Segment>& segments) {
  std::vector<std::vector<std::int32_t>> order;
  std::map<std::vector<std::int32_t>, std::vector<const Segment*>> byFile;
  for (const Segment& segment : segments) {
    auto& group = byFile[segment.macro.fileId];
    // An empty group means the file id is new. The map sorts by id, so this separate list is what
    // keeps the files in the order given.
    if (group.empty()) order.push_back(segment.macro.fileId);
    group.push_back(&segment);
  }

  std::vector<JoinedFile> files;
  for (const std::vector<std::int32_t>& fileId : order) {
    const std::vector<const Segment*>& group = byFile[fileId];
    JoinedFile file{fileId, group.front()->macro.fileIdText, {}, {}, {}, {}};
    for (const Segment* segment : group) {
      file.segments.push_back({segment->source, segment->macro.segmentIndex});
    }
    // The stable sort leaves two symbols of one index in the order they were given. The list is
    // filled before the checks, so a failed file still names its sources.
    std::stable_sort(file.segments.begin(), file.segments.end(),
                     [](const SegmentSource& a, const SegmentSource& b) {
                       return a.segmentIndex < b.segmentIndex;
                     });
    const std::string name = "file id " + ShownFileId(file.fileIdText);
    std::map<std::int32_t, const Segment*> byIndex;
    std::optional<std::int64_t> count;
    std::optional<std::int32_t> lastIndex;
    for (const Segment* segment : group) {
      const MacroSegment& macro = segment->macro;
      // The first symbol of an index stays in the map and supplies the payload and marks. A repeat
      // with equal bytes still goes through the count and last-segment checks below.
      auto [at, inserted] = byIndex.emplace(macro.segmentIndex, segment);
      if (!inserted && at->second->payload != segment->payload) {
        file.failure = name + ": segment " + Numbered(macro.segmentIndex) + " of " +
                       at->second->source + " and of " + segment->source + " differ";
        break;
      }
      if (macro.segmentCount) {
        if (count && *count != *macro.segmentCount) {
          file.failure = name + ": the segments disagree on their count (" +
                         std::to_string(*count) + " and " + std::to_string(*macro.segmentCount) +
                         ")";
          break;
        }
        count = macro.segmentCount;
      }
      if (macro.lastSegment) {
        if (lastIndex && *lastIndex != macro.segmentIndex) {
          file.failure = name + ": segments " + Numbered(*lastIndex) + " and " +
                         Numbered(macro.segmentIndex) + " are both marked last";
          break;
        }
        lastIndex = macro.segmentIndex;
      }
    }
    if (file.failure.empty()) {
      // Without a count field the last flag gives the count: index 2 marked last means 3 segments.
      if (!count && lastIndex) count = *lastIndex + 1;
      // Index 2 marked last with a count field of 4 fails here, reported as segment 3 against a
      // count of 4.
      if (lastIndex && count && *lastIndex + 1 != *count) {
        file.failure = name + ": segment " + Numbered(*lastIndex) +
                       " is marked last but the count is " + std::to_string(*count);
      } else if (!count) {
        file.failure = name + ": the last segment is missing, so the count is not known";
      } else if (!byIndex.empty() && byIndex.rbegin()->first >= *count) {
        file.failure = name + ": segment " + Numbered(byIndex.rbegin()->first) +
                       " lies beyond the count of " + std::to_string(*count);
      } else {
        // The search stops at the first gap, so even a huge count costs at most one lookup more
        // than there are distinct segments.
        for (std::int32_t index = 0; index < *count; ++index) {
          if (!byIndex.contains(index)) {
            file.failure = name + ": segment " + Numbered(index) + " of " + std::to_string(*count) +
                           " is missing";
            break;
          }
        }
      }
    }
    // A failed file keeps an empty payload and no marks. The map's order is the segment order, and
    // by now it has no gaps.
    if (file.failure.empty()) {
      for (const auto& [index, segment] : byIndex) {
        file.payload.insert(file.payload.end(), segment->payload.begin(), segment->payload.end());
      }
      file.ecis = JoinedMarks(byIndex);
    }
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace kelvaro::cli
