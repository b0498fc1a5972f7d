#!/usr/bin/env python3
# Writes tests/fixtures/orientation-N.jpg and .png for the eight EXIF orientations: one upright
# picture of coloured 8 × 8 blocks, stored turned or mirrored so that tag N brings it back.
import os
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT, BLOCK = 32, 16, 8
COLOURS = [(220, 30, 30), (30, 200, 40), (40, 60, 230), (250, 220, 20),
           (0, 0, 0), (255, 255, 255), (200, 0, 200), (0, 190, 190)]


def upright(x, y):
    return COLOURS[(y // BLOCK) * (WIDTH // BLOCK) + x // BLOCK]


def stored(orientation):
    # The stored pixel (fx, fy) that tag N shows at upright (x, y).
    swap = orientation >= 5
    w, h = (HEIGHT, WIDTH) if swap else (WIDTH, HEIGHT)
    pixels = [[None] * w for _ in range(h)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            fx, fy = {1: (x, y), 2: (w - 1 - x, y), 3: (w - 1 - x, h - 1 - y), 4: (x, h - 1 - y),
                      5: (y, x), 6: (y, h - 1 - x), 7: (w - 1 - y, h - 1 - x),
                      8: (w - 1 - y, x)}[orientation]
            pixels[fy][fx] = upright(x, y)
    return w, h, pixels


def tiff(orientation):
    # Little-endian TIFF header, one directory with the orientation tag and no next directory.
    return b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + \
        struct.pack("<I", 0)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, pixels, orientation):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"eXIf", tiff(orientation)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def jpeg(w, h, pixels, orientation):
    with tempfile.TemporaryDirectory() as work:
        ppm = os.path.join(work, "p.ppm")
        out = os.path.join(work, "p.jpg")
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (w, h) + bytes(c for row in pixels for p in row for c in p))
        subprocess.run(["convert", ppm, "-strip", "-quality", "100", "-sampling-factor", "1x1", out],
                       check=True)
        data = open(out, "rb").read()
    exif = b"Exif\x00\x00" + tiff(orientation)
    return data[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + data[2:]


def main(folder):
    for orientation in range(1, 9):
        w, h, pixels = stored(orientation)
        with open(os.path.join(folder, f"orientation-{orientation}.png"), "wb") as f:
            f.write(png(w, h, pixels, orientation))
        with open(os.path.join(folder, f"orientation-{orientation}.jpg"), "wb") as f:
            f.write(jpeg(w, h, pixels, orientation))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures")
