// Where symbols lie: outlines as quadrilaterals, when two of them are one symbol's place or reach
// into each other, and the order a reader takes symbols in.
#pragma once

#include <array>
#include <vector>

#include "kelvaro/read_result.h"
#include "recognizer/image/points.h"

namespace kelvaro {

// Corners going round, either way.
using Quad = std::array<RealPoint, 4>;

RealPoint Centre(const Quad& q);
double Area(const Quad& q);

// Inside the quadrilateral or on its edge, whichever way round its corners go.
bool Inside(const Quad& q, RealPoint p);

// Of two outlines: one's centre lies inside the other; each's inside the other and their areas
// alike, as two readings of one symbol give it.
bool Overlapping(const Quad& a, const Quad& b);
bool SamePlace(const Quad& a, const Quad& b);

// Either holds the other's centre or one of its corners: `box` is a symbol's, or pairs its side
// with a neighbour's.
bool Reaches(const Quad& place, const Quad& box);

// Top to bottom, and left to right among symbols whose rows overlap.
void SortInReadingOrder(std::vector<ReadResult>& results);

}  // namespace kelvaro
