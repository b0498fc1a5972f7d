// A second chance for data cells the scan left unread: a vote over one-pixel variants of the
// element widths saved for them.
#pragma once

#include <cstdint>

#include "recognizer/locate/pdf417.h"

namespace kelvaro {

void FillMissingCodewords(PDF417& object, std::int32_t lineCount);

}  // namespace kelvaro
