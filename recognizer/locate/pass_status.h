// How a recognition pass ended: read, refused by one of its stages, or thrown out. Reports carry
// the value as a 32-bit code; PassCode gives it.
#pragma once

#include <cstdint>

namespace kelvaro {

enum class PassStatus : std::int32_t {
  kThrew = -1,                  // the pass threw; only the attempt that ran it fails
  kRead = 0,                    // the codeword matrix and its dimensions are ready for decoding
  kBadArguments = 1,            // row step, sample line count or picture out of range
  kNoCandidates = 2,            // fewer than two start or stop pattern candidates
  kNoStartSide = 3,             // no pair of start candidates reached the support
  kNoStopSide = 4,              // no pair of stop candidates reached the support
  kNoColumns = 5,               // the column boundaries could not be laid
  kNoRows = 7,                  // the scan never changed rows, or ran past the last row
  kNoRowGeometry = 9,           // no step from line to line: a start edge without extent, a stop
                                // edge without inverse or a column count out of range
  kSamplesFull = 10,            // more scan lines than the samples block holds
  kBadEcLevel = 11,             // the left indicators' level is out of range
  kBadRowCount = 12,            // fewer than 3 or more than 90 rows
  kBadColumnCount = 13,         // fewer than 1 or more than 30 data columns
  kNoIndicatorDimensions = 14,  // one-sided: the indicators agree on no size
  kIndicatorsDisagree = 15,     // one-sided: the scan's row count is not the indicators'
};

constexpr std::int32_t PassCode(PassStatus status) {
  return static_cast<std::int32_t>(status);
}

// The pass found patterns but could not fit both sides from them: the statuses another way of
// finding the sides may turn round.
constexpr bool SidesMissing(PassStatus status) {
  return status == PassStatus::kNoCandidates || status == PassStatus::kNoStartSide ||
         status == PassStatus::kNoStopSide;
}

// Both sides were fitted and a reader stage refused the outline.
constexpr bool ReadingFailed(PassStatus status) {
  return PassCode(status) > PassCode(PassStatus::kNoStopSide);
}

// Both sides were fitted: read, or refused after the outline.
constexpr bool SidesFitted(PassStatus status) {
  return status == PassStatus::kRead || ReadingFailed(status);
}

// A stage ended the pass: it neither read nor threw.
constexpr bool StageRefused(PassStatus status) {
  return status != PassStatus::kRead && status != PassStatus::kThrew;
}

}  // namespace kelvaro
