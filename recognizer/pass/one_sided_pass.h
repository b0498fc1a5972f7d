// A recognition attempt for a symbol of which one side is found and the other is not (cut off,
// smudged, or the one-module bar of the compact form): its extent comes from the row indicators.
#pragma once

#include <cstdint>

#include "recognizer/locate/outline.h"
#include "recognizer/locate/pass_status.h"
#include "recognizer/pass/pdf417.h"

namespace kelvaro {

// The same contract as RecognitionPass: kRead with the matrix and its dimensions ready for
// decoding. Read from the start side when it is fitted, and from the stop side when that fails.
// kBadArguments, kNoCandidates for fewer than two candidates of either kind, kNoStartSide when
// neither side is fitted, kNoColumns, kNoRowGeometry or kSamplesFull as the reader stages give
// them, kNoIndicatorDimensions or kIndicatorsDisagree; after both routes failed, the start side's
// status. The dimensions are the indicators': the data columns and the level as
// they vote, the rows as the scan counts them, equal to their vote.
PassStatus RecognitionPassOneSided(PDF417& object, std::int32_t rowStep,
                                   std::int32_t sampleLineCount);

// The same on a raster a pass has just binarized at the object's threshold, with arguments it
// has checked.
PassStatus ReadOneSided(PDF417& object, std::int32_t rowStep, std::int32_t sampleLineCount);

// The attempt after the start side is fitted in edgePoints[0..3], the image binarized: kRead, or
// the statuses above from kNoColumns on.
PassStatus ReadFromStartSide(PDF417& object, std::int32_t sampleLineCount);
// The same from the stop side fitted in edgePoints[4..7].
PassStatus ReadFromStopSide(PDF417& object, std::int32_t sampleLineCount);

// Whether FitPatternSide fitted the start side (edgePoints[0..3] all set).
bool StartSideFitted(const Outline& outline);
// Whether FitPatternSide fitted the stop side (edgePoints[4..7] all set).
bool StopSideFitted(const Outline& outline);

// Keeps the first of the `found` column boundaries in `ends` that lie about one codeword
// (`codewordLength` pixels) after the one before, the first after the start side's corners, and
// extends them at their mean spacing, or at `codewordLength` along the edge lines when none is
// kept, to `wanted` boundaries (at most 31). Gives the number kept.
std::int32_t CompleteColumnBoundaries(const Outline& outline, ColumnEnds& ends,
                                      const EdgeLines& lines, double codewordLength,
                                      std::int32_t found, std::int32_t wanted);

// Draws a one-pixel bar in the binarized `image` one pixel past the boundary from `endB` to
// `endA`, along the rows: where the next codeword's first bar would begin.
void CloseColumnAt(ImageBuffer& image, const RealPoint& endB, const RealPoint& endA,
                   const RealPoint& rowDirection);

}  // namespace kelvaro
