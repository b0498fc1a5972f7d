// Pictures that look like PDF417 rows to every scan and read as none: true start and stop
// patterns around random codewords, one block tiled over a large picture.
#pragma once

#include <cstdint>

#include "recognizer/image/raster.h"

namespace kelvaro::testing {

struct FakeRowsLayout {
  std::int32_t width = 5504;  // of the whole picture
  std::int32_t height = 3104;
  std::int32_t moduleWidth = 2;  // pixels per module
  std::int32_t rowHeight = 6;    // pixels per row
  std::int32_t dataColumns = 6;  // random codewords between the row indicators' places
  std::int32_t rows = 32;        // rows of one block
  std::int32_t quietZone = 1;    // white pixels on each side of a block, across and along
  std::uint32_t seed = 20;
};

// One block of rows drawn from `layout.seed`, repeated from the top left corner until the
// picture is full (the last blocks cut off at its right and bottom edges).
Raster FakeRowsPicture(const FakeRowsLayout& layout);

}  // namespace kelvaro::testing
