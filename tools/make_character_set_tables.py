#!/usr/bin/env python3
# Writes decoder/character_set_tables.h: the upper halves of the single-byte character sets that
# ECI designators name, from Python's own codecs. Run from the repository root, then clang-format.
import codecs

SETS = [
    # (table name, codec, designators)
    ("kCp437", "cp437", "0, 2"),
    ("kIso8859_2", "iso8859_2", "4"),
    ("kIso8859_3", "iso8859_3", "5"),
    ("kIso8859_4", "iso8859_4", "6"),
    ("kIso8859_5", "iso8859_5", "7"),
    ("kIso8859_6", "iso8859_6", "8"),
    ("kIso8859_7", "iso8859_7", "9"),
    ("kIso8859_8", "iso8859_8", "10"),
    ("kIso8859_9", "iso8859_9", "11"),
    ("kIso8859_10", "iso8859_10", "12"),
    ("kIso8859_11", "iso8859_11", "13"),
    ("kIso8859_13", "iso8859_13", "15"),
    ("kIso8859_14", "iso8859_14", "16"),
    ("kIso8859_15", "iso8859_15", "17"),
    ("kIso8859_16", "iso8859_16", "18"),
    ("kWindows1250", "cp1250", "21"),
    ("kWindows1251", "cp1251", "22"),
    ("kWindows1252", "cp1252", "23"),
    ("kWindows1256", "cp1256", "24"),
]


def upper_half(codec):
    points = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode(codec)
            points.append(ord(text))
        except UnicodeDecodeError:
            points.append(0)
    return points


lines = [
    "// Upper halves (bytes 0x80..0xFF) of the single-byte sets that ECI designators name, as code",
    "// points, 0 where a byte is undefined; written by tools/make_character_set_tables.py.",
    "#pragma once",
    "",
    "#include <array>",
    "#include <cstdint>",
    "",
    "namespace kelvaro::character_set_tables {",
    "",
    "using UpperHalf = std::array<std::uint16_t, 128>;",
    "",
]
for name, codec, designators in SETS:
    points = upper_half(codec)
    lines.append(f"// {codec}, ECI {designators}")
    lines.append(f"inline constexpr UpperHalf {name} = {{")
    lines.append("    " + ", ".join(f"0x{p:04X}" for p in points) + ",")
    lines.append("};")
    lines.append("")
lines.append("}  // namespace kelvaro::character_set_tables")
with open("decoder/character_set_tables.h", "w") as out:
    out.write("\n".join(lines) + "\n")


# Writes tests/e2e/zint_differential_characters.h: characters of each set beyond ASCII, with their
# bytes, for the differential test against the zint encoder. Only characters that every source
# maps alike: the rows where mappings differ (symbols of the double-byte sets, the duplicate Big5
# ideographs, GB18030 points that moved between its editions) are left out here and tested on
# their own in tests/decoder/character_set_test.cpp.
SAMPLES_PER_SET = 48


def double_bytes(leads, trails):
    return [bytes([a, b]) for a in leads for b in trails]


def spread(items, count):
    if len(items) <= count:
        return items
    step = len(items) / count
    return [items[int(i * step)] for i in range(count)]


def decodable(candidates, codec):
    found = []
    for raw in candidates:
        try:
            text = raw.decode(codec)
        except UnicodeDecodeError:
            continue
        if len(text) == 1 and text.encode(codec) == raw:
            found.append((raw, text))
    return found


def single_byte_set(codec):
    # C1 controls are left out: no character a writer means as text.
    return [(r, t) for r, t in decodable([bytes([b]) for b in range(0x80, 0x100)], codec)
            if ord(t) >= 0xA0]


BIG5_DUPLICATES = {b"\xA4\x61", b"\xC9\x4A", b"\xDC\xD1", b"\xDD\xFC"}
GB18030_MOVED = {0x1E3F, 0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE}


def gb18030_four_bytes():
    points = list(range(0x0100, 0x0250)) + list(range(0x0E01, 0x0E3B)) + list(range(0x20100, 0x2A000, 97))
    found = []
    for point in points:
        if point in GB18030_MOVED:
            continue
        raw = chr(point).encode("gb18030")
        if len(raw) == 4:
            found.append((raw, chr(point)))
    return found


DOUBLE_BYTE_SETS = [
    # (ECI, codec, candidates)
    (20, "shift_jis",
     [bytes([b]) for b in range(0xA1, 0xE0)]
     + double_bytes(range(0x82, 0x84), list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)))
     + double_bytes(list(range(0x88, 0xA0)) + list(range(0xE0, 0xEB)),
                    list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)))),
    (28, "big5",
     [raw for raw in double_bytes(list(range(0xA4, 0xC6)) + list(range(0xC9, 0xF9)),
                                  list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)))
      if raw not in BIG5_DUPLICATES]),
    (29, "gb2312", double_bytes(range(0xB0, 0xF8), range(0xA1, 0xFF))),
    (30, "euc_kr", double_bytes(list(range(0xB0, 0xC9)) + list(range(0xCA, 0xFE)), range(0xA1, 0xFF))),
    (31, "gbk",
     double_bytes(range(0x81, 0xA1), list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)))
     + double_bytes(range(0xB0, 0xF8), range(0xA1, 0xFF))),
]


def differential_sets():
    sets = [(designators, single_byte_set(codec)) for _, codec, designators in SETS]
    sets.append(("1, 3", single_byte_set("latin_1")))
    for eci, codec, candidates in DOUBLE_BYTE_SETS:
        sets.append((str(eci), decodable(candidates, codec)))
    two = decodable(double_bytes(range(0xB0, 0xF8), range(0xA1, 0xFF)), "gb18030")
    sets.append(("32", spread(two, SAMPLES_PER_SET // 2) + spread(gb18030_four_bytes(), SAMPLES_PER_SET // 2)))
    return sets


def escaped(raw):
    return '"' + "".join(f"\\x{b:02X}" for b in raw) + '"'


test_lines = [
    "// Characters beyond ASCII of the sets that ECI designators name, with their bytes, that every",
    "// source maps alike; written by tools/make_character_set_tables.py.",
    "#pragma once",
    "",
    "#include <cstdint>",
    "",
    "namespace kelvaro::testing {",
    "",
    "struct SetCharacter {",
    "  std::int32_t eci;",
    "  const char* bytes;",
    "  const char* utf8;",
    "};",
    "",
    "inline constexpr SetCharacter kSetCharacters[] = {",
]
for designators, found in differential_sets():
    for eci in designators.split(", "):
        for raw, text in spread(found, SAMPLES_PER_SET):
            test_lines.append(f"    {{{eci}, {escaped(raw)}, {escaped(text.encode('utf-8'))}}},")
test_lines.append("};")
test_lines.append("")
test_lines.append("}  // namespace kelvaro::testing")
with open("tests/e2e/zint_differential_characters.h", "w") as out:
    out.write("\n".join(test_lines) + "\n")
