// A decoded symbol as the library hands it out: the decoder's record copied into the public
// result, with the content's text in its character set.
#pragma once

#include "decoder/decoded_symbol.h"
#include "kelvaro/read_result.h"

namespace kelvaro {

// Status kRead and the content fields; where the symbol lies and how it was read stay as given.
void FillContent(const DecodedSymbol& symbol, ReadResult& result);

}  // namespace kelvaro
