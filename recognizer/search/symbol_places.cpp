// Outlines compared by centres, corners and areas; results put in bands of overlapping rows.
#include "recognizer/search/symbol_places.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace kelvaro {

namespace {

// Two readings of one symbol outline it alike; a fit over two stacked neighbours is twice as large.
constexpr double kSameArea = 1.5;

}  // namespace

RealPoint Centre(const Quad& q) {
  return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4.0, (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0};
}

// Shoelace sum: each edge adds a signed term and the total is twice the area, negative for one way
// round, hence the absolute value. A 2 by 3 rectangle sums to 12 or -12 and gives 6.
double Area(const Quad& q) {
  double twice = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    twice += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
  }
  return std::abs(twice) / 2.0;
}

bool Inside(const Quad& q, RealPoint p) {
  bool positive = false, negative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const RealPoint a = q[i], b = q[(i + 1) % 4];
    // The sign tells which side of edge a-b the point lies on; on the edge's line it is 0 and
    // counts for neither side, so edge points stay inside.
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    positive = positive || cross > 0.0;
    negative = negative || cross < 0.0;
  }
  return !(positive && negative);
}

bool Overlapping(const Quad& a, const Quad& b) {
  return Inside(a, Centre(b)) || Inside(b, Centre(a));
}

bool SamePlace(const Quad& a, const Quad& b) {
  const double larger = std::max(Area(a), Area(b));
  const double smaller = std::min(Area(a), Area(b));
  // A fit over two equal stacked neighbours has its centre on their shared edge, which passes both
  // centre tests; the areas, 200 against 100, tell them apart, while 150 against 100 still
  // matches.
  return Inside(a, Centre(b)) && Inside(b, Centre(a)) && larger <= kSameArea * smaller;
}

bool Reaches(const Quad& place, const Quad& box) {
  // The corner tests catch shallow overlaps: squares spanning 0 to 10 and 8 to 18 on both axes
  // miss each other's centres, but corner (8, 8) lies in the first.
  return Overlapping(place, box) ||
         std::any_of(box.begin(), box.end(), [&](RealPoint p) { return Inside(place, p); }) ||
         std::any_of(place.begin(), place.end(), [&](RealPoint p) { return Inside(box, p); });
}

void SortInReadingOrder(std::vector<ReadResult>& results) {
  const auto top = [](const ReadResult& r) {
    return std::min({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto bottom = [](const ReadResult& r) {
    return std::max({r.corners[0].y, r.corners[1].y, r.corners[2].y, r.corners[3].y});
  };
  const auto left = [](const ReadResult& r) {
    return std::min({r.corners[0].x, r.corners[1].x, r.corners[2].x, r.corners[3].x});
  };
  // The band scan below stops at the first top past the band, so tops must ascend.
  std::stable_sort(results.begin(), results.end(),
                   [&](const ReadResult& a, const ReadResult& b) { return top(a) < top(b); });
  // Bands of symbols whose rows overlap the band's first, each band left to right.
  auto bandStart = results.begin();
  while (bandStart != results.end()) {
    std::int32_t bandBottom = bottom(*bandStart);
    auto bandEnd = std::next(bandStart);
    while (bandEnd != results.end() && top(*bandEnd) < bandBottom) {
      // The band grows with each member: rows 0-10, 8-20 and 18-30 form one band, though the first
      // and last do not overlap.
      bandBottom = std::max(bandBottom, bottom(*bandEnd));
      ++bandEnd;
    }
    std::stable_sort(bandStart, bandEnd,
                     [&](const ReadResult& a, const ReadResult& b) { return left(a) < left(b); });
    bandStart = bandEnd;
  }
}

}  // namespace kelvaro
