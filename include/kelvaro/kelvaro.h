// The Kelvaro library: reads PDF417 symbols from pictures in memory, and decodes codeword
// sequences obtained elsewhere. Every call is independent: threads may read at once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kelvaro/attempt_report.h"
#include "kelvaro/export.h"
#include "kelvaro/picture_view.h"
#include "kelvaro/read_options.h"
#include "kelvaro/read_result.h"

namespace kelvaro {

// The symbols read from the picture, at most options.maxSymbols, each with status kRead; when
// none is read, a single result whose status says why (kNotFound; kPictureError, the reason in
// `error`: the view has no pixels or does not describe them; kCancelled; kTimedOut: past
// options.timeLimit; kTooLarge). Throws std::bad_alloc when memory runs out.
KELVARO_EXPORT std::vector<ReadResult> ReadBarcodes(const PictureView& picture,
                                                    const ReadOptions& options = {});

// Corrects and decodes one symbol's codewords (length descriptor, data, padding, then the
// 2^(ecLevel + 1) error-correction codewords): kRead with the content, or kNotFound when they do
// not correct or decode. Rows, columns, corners and attempt are not known here and stay zero
// (attempt -1).
KELVARO_EXPORT ReadResult DecodeCodewords(std::span<const int> codewords, int ecLevel);

}  // namespace kelvaro
