// Reading from one side in the extended search: a second reading of an attempt whose pass found
// no two fitted sides, and a run of one-sided attempts at the twenty thresholds for pictures
// whose stop side is absent (cut off, or the compact form).
#pragma once

#include <cstdint>
#include <string>

#include "recognizer/image/image_buffer.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"
#include "recognizer/search/extended_search.h"

namespace kelvaro {

// After a pass on the object's binarized raster returned `status`: when its sides are missing
// the one-sided pass on the same raster, which is restored when that fails; for kBadEcLevel (no
// plausible level from the scan's row count) the level that the row indicators vote, when they
// agree on one. Gives the status the attempt goes on with; what the one-sided pass threw goes
// to `thrown`.
PassStatus RetryFromOneSide(PDF417& object, PassStatus status, std::int32_t rowStep,
                            std::int32_t sampleLineCount, std::string& thrown);

// The one-sided pass on copies of `pristine` turned by `turn` (0, 90, 180 or 270) at the twenty
// attempts' thresholds, numbered from `firstIndex`, decoded with `hooks.decode`, until one
// decodes; none when the starting threshold shows fewer than two candidates of either pattern.
// Where a side is fitted but not read, the same threshold again at a fine row step. The outcome
// maps back to `pristine`. Throws std::bad_alloc.
ExtendedOutcome RunOneSidedAttempts(const ImageBuffer& pristine, std::int32_t t0,
                                    std::int32_t firstIndex, ExtendedHooks& hooks,
                                    std::int32_t turn = 0);

}  // namespace kelvaro
