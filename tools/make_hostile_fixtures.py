#!/usr/bin/env python3
"""Writes the hostile pictures of tests/fixtures/hostile: headers that declare far more pixels than
their few bytes of data can hold (one of each kind the loader counts memory for), and, with
--large DIR, the long thin strips, which are too large to keep in the tree.

Usage: tools/make_hostile_fixtures.py [OUT] [--large DIR]
"""
import os
import struct
import sys
import zlib


def be16(value):
    return struct.pack(">H", value)


def marker(code, payload):
    return b"\xff" + bytes([code]) + be16(len(payload) + 2) + payload


def jpeg(frame_marker, components, scans, width=8192, height=8192, arithmetic=False):
    """A JPEG whose scans carry a few zero bytes: one quantization table of ones and, for
    Huffman coding, a table with the single code '0' for category 0."""
    out = b"\xff\xd8"
    out += marker(0xDB, b"\x00" + b"\x01" * 64)
    frame = b"\x08" + be16(height) + be16(width) + bytes([len(components)])
    for index, sampling in enumerate(components):
        frame += bytes([index + 1, sampling, 0])
    out += marker(frame_marker, frame)
    if not arithmetic:
        counts = bytes([1] + [0] * 15)
        out += marker(0xC4, b"\x00" + counts + b"\x00")  # DC table 0
        out += marker(0xC4, b"\x10" + counts + b"\x00")  # AC table 0: end of block
    for members, start, end in scans:
        scan = bytes([len(members)])
        for member in members:
            scan += bytes([member + 1, 0x00])
        scan += bytes([start, end, 0])
        out += marker(0xDA, scan) + b"\x00" * 64
    return out + b"\xff\xd9"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def strip(width, height):
    """A one-bit grey picture, white throughout, compressed as far as deflate goes."""
    row = b"\x00" + b"\xff" * ((width + 7) // 8)
    packer = zlib.compressobj(9)
    parts = []
    per_block = max(1, (1 << 20) // len(row))
    block = row * per_block
    left = height
    while left > 0:
        count = min(left, per_block)
        parts.append(packer.compress(block if count == per_block else row * count))
        left -= count
    parts.append(packer.flush())
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"".join(parts)) +
            chunk(b"IEND", b""))


def gif(width, height):
    """A screen and a frame of width x height whose image data is one short sub-block."""
    out = b"GIF89a" + struct.pack("<HH", width, height) + bytes([0x80, 0, 0])
    out += b"\x00\x00\x00\xff\xff\xff"
    out += b"," + struct.pack("<HHHH", 0, 0, width, height) + b"\x00"
    out += b"\x02" + b"\x10" + b"\x4c" * 16 + b"\x00" + b";"
    return out


def rle8(width, height):
    """An RLE8 bitmap whose data is its end marker alone: every pixel palette colour 0."""
    palette = b"\xff\xff\xff\x00" * 2
    data = b"\x00\x01"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    return head + info + palette + data


def main():
    args = sys.argv[1:]
    large = None
    if "--large" in args:
        at = args.index("--large")
        large = args[at + 1]
        del args[at:at + 2]
    out = args[0] if args else "tests/fixtures/hostile"
    os.makedirs(out, exist_ok=True)
    cmyk = [0x11] * 4
    pictures = {
        # The whole image's coefficients of four components: 512 MiB held before any pixel.
        "progressive-cmyk-8192x8192.jpg": jpeg(0xC2, cmyk, [([0, 1, 2, 3], 0, 0)]),
        # Sequential, but one scan a component: the same whole-image coefficients.
        "one-scan-a-component-8192x8192.jpg":
            jpeg(0xC0, [0x22, 0x11, 0x11], [([0], 0, 63), ([1], 0, 63), ([2], 0, 63)]),
        # Arithmetic coding has no least size a block: counted, not refused for its size.
        "arithmetic-progressive-cmyk-8192x8192.jpg":
            jpeg(0xCA, cmyk, [([0, 1, 2, 3], 0, 0)], arithmetic=True),
        "tiny-data-8000x8000.png": png(8000, 8000, 8, 6, b"\x00" * 64),
        "interlaced-tiny-data-8000x8000.png": png(8000, 8000, 8, 6, b"\x00" * 64, interlace=1),
        "tiny-data-8000x8000.gif": gif(8000, 8000),
        "rle8-end-marker-only-8000x8000.bmp": rle8(8000, 8000),
    }
    for name, contents in pictures.items():
        with open(os.path.join(out, name), "wb") as file:
            file.write(contents)
    if large:
        os.makedirs(large, exist_ok=True)
        for width, height in [(1, 67108864), (67108864, 1), (1, 4194304), (1, 3000000)]:
            with open(os.path.join(large, "strip-%dx%d.png" % (width, height)), "wb") as file:
                file.write(strip(width, height))


if __name__ == "__main__":
    main()
