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
