#!/usr/bin/env python3
"""Writes the libFuzzer dictionaries of the fuzz targets from the codeword pattern table.

Usage (from the top of the tree): fuzz/make_dictionaries.py

pixels.dict    the start and stop patterns and the patterns of the mode and Macro codewords as
               pixel bytes (one grey byte a module, two, and three bytes a pixel), for the read
               and pass targets, whose inputs hold a module a byte;
codewords.dict the same codewords as the decoder target's cells (two bytes, value plus one);
picture.dict   the markers of the picture formats, for the loader target.
"""

import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "recognizer" / "read" / "codeword_patterns.cpp"
DARK, LIGHT = 0, 255

START = [8, 1, 1, 1, 1, 1, 1, 3]
STOP = [7, 1, 1, 3, 1, 1, 1, 2, 1]
# Text, byte, numeric latches, byte shift, Macro terminator and optional field, byte latch for
# multiples of six, the three ECI designators, the Macro control block; and two data values.
CODEWORDS = [900, 901, 902, 913, 922, 923, 924, 925, 926, 927, 928, 0, 29]


def patterns():
    """Bar and space widths by cluster (0, 3, 6) and value, from the generated table."""
    clusters = []
    for line in TABLE.read_text(encoding="ascii").splitlines():
        if "// cluster" in line:
            clusters.append([])
        match = re.match(r"\s*\{\{([0-9, ]+)\}\},\s*//\s*(\d+)", line)
        if match:
            clusters[-1].append([int(w) for w in match.group(1).split(",")])
    assert len(clusters) == 3 and all(len(c) == 929 for c in clusters)
    return clusters


def modules(widths):
    out = []
    for i, width in enumerate(widths):
        out += [DARK if i % 2 == 0 else LIGHT] * width
    return out


def as_pixels(mods, per_module, channels):
    return bytes(v for m in mods for v in [m] * (per_module * channels))


def entry(name, data):
    return name + '="' + "".join(f"\\x{b:02x}" for b in data) + '"\n'


def pixel_dictionary(clusters):
    lines = ["# Start and stop patterns and mode codewords as pixel bytes: one grey byte a module,\n",
             "# two, and three bytes a pixel (BGR). Written by fuzz/make_dictionaries.py.\n"]
    shapes = {"start": modules(START), "stop": modules(STOP), "quiet": [LIGHT] * 8,
              "compact_stop": [DARK, LIGHT, LIGHT]}
    for cluster, table in zip((0, 3, 6), clusters):
        for value in CODEWORDS:
            shapes[f"cw{value}_c{cluster}"] = modules(table[value])
    for name, mods in shapes.items():
        lines.append(entry(name, as_pixels(mods, 1, 1)))
        lines.append(entry(name + "_x2", as_pixels(mods, 2, 1)))
        lines.append(entry(name + "_bgr", as_pixels(mods, 1, 3)))
    return "".join(lines)


def codeword_dictionary():
    lines = ["# Mode and Macro codewords as decoder cells: two bytes, big-endian, value plus one.\n",
             "# Written by fuzz/make_dictionaries.py.\n"]
    for value in CODEWORDS + [-1]:
        lines.append(entry(f"cw{value}".replace("-", "erased"), (value + 1).to_bytes(2, "big")))
    # A numeric run, a text run and a byte run behind their latches.
    lines.append(entry("numeric_run", b"".join((v + 1).to_bytes(2, "big") for v in (902, 491, 81, 137))))
    lines.append(entry("byte_run", b"".join((v + 1).to_bytes(2, "big") for v in (901, 63, 813, 2, 25, 5))))
    return "".join(lines)


PICTURE_MARKERS = {
    "png_signature": b"\x89PNG\r\n\x1a\n", "png_ihdr": b"IHDR", "png_plte": b"PLTE",
    "png_trns": b"tRNS", "png_idat": b"IDAT", "png_iend": b"IEND", "png_exif": b"eXIf",
    "gif87a": b"GIF87a", "gif89a": b"GIF89a", "gif_graphic_control": b"\x21\xf9\x04",
    "gif_image": b"\x2c", "gif_netscape": b"NETSCAPE2.0", "gif_trailer": b"\x3b",
    "bmp": b"BM", "bmp_info_header": b"\x28\x00\x00\x00", "bmp_v5_header": b"\x7c\x00\x00\x00",
    "jpeg_soi": b"\xff\xd8\xff", "jpeg_app1_exif": b"\xff\xe1\x00\x00Exif\x00\x00",
    "jpeg_sof0": b"\xff\xc0", "jpeg_sof2": b"\xff\xc2", "jpeg_dht": b"\xff\xc4",
    "jpeg_dqt": b"\xff\xdb", "jpeg_sos": b"\xff\xda", "jpeg_eoi": b"\xff\xd9",
    "jpeg_adobe": b"\xff\xeeAdobe", "tiff_le": b"II*\x00", "tiff_be": b"MM\x00*",
    "exif_orientation": b"\x12\x01\x03\x00\x01\x00\x00\x00",
}


def picture_dictionary():
    lines = ["# Markers of the picture formats the loader reads. Written by fuzz/make_dictionaries.py.\n"]
    for name, data in PICTURE_MARKERS.items():
        lines.append(entry(name, data))
    return "".join(lines)


def main():
    here = ROOT / "fuzz"
    (here / "pixels.dict").write_text(pixel_dictionary(patterns()), encoding="ascii")
    (here / "codewords.dict").write_text(codeword_dictionary(), encoding="ascii")
    (here / "picture.dict").write_text(picture_dictionary(), encoding="ascii")


if __name__ == "__main__":
    main()
