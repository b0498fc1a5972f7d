// Symbols printed light on dark: the framed picture's copy with its grey levels turned round,
// searched as any other picture once the census has seen light-on-dark patterns.
#pragma once

#include <cstdint>

#include "recognizer/image/image_buffer.h"
#include "recognizer/search/extended_search.h"

namespace kelvaro {

// A new raster, owned by the returned record: every pixel of `framed` inside its white frame
// turned to 255 less its value, the frame kept white. `stop` is polled as the rows go by. Throws
// std::bad_alloc.
ImageBuffer InvertedCopy(const ImageBuffer& framed, const ReadStop* stop = nullptr);

// The extended search on the inverted copy of `pristineFramed`, from the inverted t0 and with
// the copy's own census; its attempts are numbered from `firstIndex` on. The outcome's outline
// lies on the copy, which has the picture's shape. Throws std::bad_alloc.
ExtendedOutcome RunInvertedSearch(const ImageBuffer& pristineFramed, std::int32_t t0,
                                  std::int32_t firstIndex, ExtendedHooks& hooks);

}  // namespace kelvaro
