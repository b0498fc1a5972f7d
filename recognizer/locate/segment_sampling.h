// Reading the binarized raster along a straight segment into the run table, the way the locator
// confirms patterns across a side and the reader cuts codewords along a scan line.
#pragma once

#include "recognizer/locate/geometry.h"
#include "recognizer/locate/pdf417.h"

namespace kelvaro {

// Samples the pixels of `w` from one step before (xs, ys) up to the far end's major coordinate.
// Stops early at the first pixel outside the raster and when the run table is full.
void SampleSegmentRuns(PDF417& object, double xs, double ys, double xe, double ye, const Line& w);

}  // namespace kelvaro
