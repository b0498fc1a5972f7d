#!/usr/bin/env python3
# Writes the hand-made GIFs of tests/fixtures/formats: a frame smaller than the screen with and
# without a transparent colour, pixel indices past the colour table, and no colour table at all.
import os
import struct
import sys


def lzw_literals(pixels, min_size=2):
    # Every pixel a literal code, the table cleared every two codes so the width stays 3 bits.
    clear, end = 1 << min_size, (1 << min_size) + 1
    bits, count, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            emit(clear)
        emit(p)
    emit(end)
    if count:
        out.append(bits & 255)
    return b"\x02" + bytes([len(out)]) + bytes(out) + b"\x00"


def gif(width, height, flags, background, palette, frame, pixels, transparent=None):
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, flags, background, 0) + palette
    control = b""
    if transparent is not None:
        control = b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    descriptor = b"\x2C" + struct.pack("<HHHHB", *frame, 0)
    return screen + control + descriptor + lzw_literals(pixels) + b";"


def main(folder):
    four = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255])
    two = bytes([255, 0, 0, 0, 255, 0])
    files = {
        "transparent-frame.gif": gif(6, 4, 0xF1, 1, four, (1, 1, 2, 2), [0, 2, 0, 0], transparent=2),
        "background-around-frame.gif": gif(6, 4, 0xF1, 1, four, (1, 1, 2, 2), [0, 2, 0, 0]),
        "index-past-colour-table.gif": gif(4, 2, 0xF0, 3, two, (0, 0, 2, 1), [3, 1]),
        "no-colour-table.gif": gif(4, 2, 0x70, 0, b"", (0, 0, 2, 1), [2, 0]),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/formats")
