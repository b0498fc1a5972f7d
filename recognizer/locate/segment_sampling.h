// Reading the binarized raster along a straight segment into the run table, the way the locator
// confirms patterns across a side and the reader cuts codewords along a scan line.
#pragma once

#include "recognizer/locate/geometry.h"
#include "recognizer/locate/runs.h"

namespace kelvaro {

// Samples the pixels of `w` from one step before (xs, ys) up to the far end's major coordinate
// into the run table. Stops early at the first pixel outside the picture and when the table is
// full.
void SampleSegmentRuns(const RunReader& reader, double xs, double ys, double xe, double ye,
                       const Line& w);

}  // namespace kelvaro
