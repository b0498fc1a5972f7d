// The multi-byte and wide character sets that ECI designators name, converted to UTF-8 by the
// system C library's iconv; the rest of the decoder keeps to the standard libraries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelvaro {

// True for the designators served here: 20 Shift JIS, 25 UTF-16BE, 28 Big5, 29 GB2312, 30 EUC-KR,
// 31 GBK, 32 GB18030, 33 UTF-16LE, 34 UTF-32BE, 35 UTF-32LE.
bool IsMultiByteSet(std::int32_t designator);

// Nothing when a byte sequence is not valid in the set (a cut character included), when the
// converter is not available on this system, or for a designator not served here.
//
// Where sources map a set differently, the meaning here is:
// - Shift JIS is JIS X 0201 with JIS X 0208: 0x5C is YEN SIGN and 0x7E OVERLINE (not backslash
//   and tilde as Windows code page 932 reads them), 0x815F is FULLWIDTH REVERSE SOLIDUS; the
//   NEC and IBM extensions of code page 932 (0x8740 ...) and the user area (0xF040 ...) are
//   refused.
// - Big5 is the core set with the ETEN characters at 0xF9D6..0xF9FE and the euro sign at
//   0xA3E1: 0xA145 is U+2027, 0xA1C2 U+00AF, 0xA244 U+FFE5; the other ETEN rows 0xC6A1..0xC8FE
//   (to which the C library gives private-use points) and HKSCS (0x8740 ...) are refused.
// - GB2312 keeps its own table where GBK and GB18030 changed it: 0xA1A4 is U+30FB, 0xA1AA U+2015.
// - GBK reads 0x80 as the euro sign, as code page 936 does; GB18030 (the 2005 mapping with the
//   later vertical forms: 0xA6D9 is U+FE10, 0xA8BC U+1E3F) maps its user areas to private use.
// - EUC-KR refuses the single bytes 0x80..0x9F, which the C library would pass as controls.
// - UTF-16 and UTF-32 refuse unpaired surrogates and values above U+10FFFF; a byte-order mark is
//   kept as U+FEFF, since the designator names the byte order already.
// Each call opens and closes its own converter, so calls on several threads never share one.
std::optional<std::string> MultiByteAsUtf8(std::span<const std::uint8_t> bytes,
                                           std::int32_t designator);

}  // namespace kelvaro
