// The payload as UTF-8 text: each stretch between ECI marks read in the character set its
// designator names, the stretch before the first mark in the default set ISO 8859-1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decoder/decoded_symbol.h"
#include "kelvaro/payload_text.h"  // kDefaultEci, the set of a payload without ECI marks

namespace kelvaro {

// Text compaction, byte and numeric content alike are converted: whether byte content is text
// is for the caller to judge. Nothing, never a replacement character, when a designator names a
// set not supported here (or not a character set, such as 899 binary), when a stretch is not
// valid in its set (a UTF-8 stretch, 26, not valid UTF-8; a cut multi-byte character), or when
// a byte is not defined in its set (ASCII, 27, stops at 0x7F; the ISO 646 invariant set, 170,
// also refuses the twelve national positions # $ @ [ \ ] ^ ` { | } ~).
// Supported: 0 and 2 cp437; 1 and 3 ISO 8859-1; 4..18 ISO 8859-2..-16 (no 8859-12); 21, 22, 23,
// 24 Windows-1250, -1251, -1252, -1256; 26 UTF-8; 27 ASCII; 170 ISO 646 invariant; and through
// the system C library's iconv (decoder/character_set_multibyte.h, where the mapping chosen for
// the points that sources disagree on is listed): 20 Shift JIS, 25 and 33 UTF-16BE and -LE,
// 28 Big5, 29 GB2312, 30 EUC-KR, 31 GBK, 32 GB18030, 34 and 35 UTF-32BE and -LE.
std::optional<std::string> ContentAsUtf8(const DecodedSymbol& symbol);

// One stretch of bytes in the set of `designator`, as above.
std::optional<std::string> BytesAsUtf8(std::span<const std::uint8_t> bytes,
                                       std::int32_t designator);

}  // namespace kelvaro
