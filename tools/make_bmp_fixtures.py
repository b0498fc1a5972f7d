#!/usr/bin/env python3
# Writes the small Windows bitmaps of tests/fixtures/bmp: one picture in every depth, palette,
# bit-field, run-length and row-order variant the loader reads.
import os
import struct
import sys

WIDTH, HEIGHT = 13, 7  # odd, so that every depth pads its rows
PALETTE = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 180, 60), (30, 60, 220), (250, 220, 0),
           (120, 120, 120), (0, 200, 200), (180, 0, 180), (90, 40, 10), (255, 128, 0),
           (10, 90, 40), (240, 170, 200), (60, 60, 60), (170, 230, 120), (100, 100, 255)]


def index_at(x, y, colours):
    return (x * 3 + y * 5 + (x * y) % 7) % colours


def colour_at(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 41) % 256, (x * y * 13 + 70) % 256)


def file_header(info, palette, data):
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)


def info_header(size, width, height, bits, compression, data_size, used=0, masks=()):
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, data_size,
                         2835, 2835, used, 0)
    if size > 40:
        header += b"".join(struct.pack("<I", m) for m in masks) + bytes(size - 40 - 4 * len(masks))
    return header


def pad(row):
    return row + bytes(-len(row) % 4)


def rows(make_row, top_down=False):
    order = range(HEIGHT) if top_down else range(HEIGHT - 1, -1, -1)
    return b"".join(pad(make_row(y)) for y in order)


def palette_bytes(colours, entry=4):
    return b"".join(bytes((b, g, r, 0)[:entry]) for r, g, b in PALETTE[:colours])


def indexed_row(bits):
    colours = 1 << bits if bits < 8 else 16

    def make(y):
        out, acc, filled = bytearray(), 0, 0
        for x in range(WIDTH):
            acc = acc << bits | index_at(x, y, colours)
            filled += bits
            if filled == 8:
                out.append(acc)
                acc, filled = 0, 0
        if filled:
            out.append(acc << (8 - filled))
        return bytes(out)
    return make


def packed_row(bits, pack):
    def make(y):
        out = bytearray()
        for x in range(WIDTH):
            out += struct.pack("<H" if bits == 16 else "<I", pack(*colour_at(x, y), x))
        return bytes(out)
    return make


def bgr_row(y):
    return b"".join(bytes((b, g, r)) for r, g, b in (colour_at(x, y) for x in range(WIDTH)))


def rle(bits, y_rows):
    # Runs of two pixels, an absolute stretch, a jump over a few pixels, line ends, bitmap end.
    out = bytearray()
    for y in range(HEIGHT):
        if y == 3:
            out += bytes((0, 2, 4, 1))  # jump 4 right and one row up; row 3 stays background
            row = y_rows(y + 1)[4:]
            for x in range(0, len(row)):
                out += bytes((1, row[x] if bits == 8 else row[x] << 4 | row[x]))
            out += bytes((0, 0))
            continue
        if y == 4:
            continue
        row = y_rows(y)
        out += bytes((2, row[0] if bits == 8 else row[0] << 4 | row[0]))
        stretch = row[2:9]
        out += bytes((0, len(stretch)))
        if bits == 8:
            body = bytes(stretch)
        else:
            body = bytes((stretch[i] << 4 | (stretch[i + 1] if i + 1 < len(stretch) else 0))
                         for i in range(0, len(stretch), 2))
        out += body + bytes(len(body) % 2)
        for x in range(9, WIDTH):
            out += bytes((1, row[x] if bits == 8 else row[x] << 4 | row[x]))
        out += bytes((0, 0))
    return bytes(out[:-2]) + bytes((0, 1))


def write(folder, name, info, palette, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(file_header(info, palette, data) + info + palette + data)


def main(folder):
    for bits in (1, 4, 8):
        colours = 1 << bits if bits < 8 else 16
        data = rows(indexed_row(bits))
        write(folder, f"indexed-{bits}bit.bmp", info_header(40, WIDTH, HEIGHT, bits, 0, len(data), colours),
              palette_bytes(colours), data)
    data = rows(indexed_row(8), top_down=True)
    write(folder, "indexed-8bit-top-down.bmp", info_header(40, WIDTH, -HEIGHT, 8, 0, len(data), 16),
          palette_bytes(16), data)
    # The oldest header: 16-bit sizes and three-byte palette entries.
    data = rows(indexed_row(4))
    core = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, 4)
    write(folder, "core-header-4bit.bmp", core, palette_bytes(16, 3), data)

    data = rows(bgr_row)
    write(folder, "rgb-24bit.bmp", info_header(40, WIDTH, HEIGHT, 24, 0, len(data)), b"", data)
    data = rows(bgr_row, top_down=True)
    write(folder, "rgb-24bit-top-down.bmp", info_header(40, WIDTH, -HEIGHT, 24, 0, len(data)), b"", data)

    data = rows(packed_row(16, lambda r, g, b, x: (r >> 3) << 10 | (g >> 3) << 5 | b >> 3))
    write(folder, "rgb-16bit-555.bmp", info_header(40, WIDTH, HEIGHT, 16, 0, len(data)), b"", data)
    data = rows(packed_row(16, lambda r, g, b, x: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    write(folder, "bitfields-16bit-565.bmp", info_header(40, WIDTH, HEIGHT, 16, 3, len(data)), masks, data)

    data = rows(packed_row(32, lambda r, g, b, x: r << 16 | g << 8 | b | 0x5A000000))
    write(folder, "rgb-32bit.bmp", info_header(40, WIDTH, HEIGHT, 32, 0, len(data)), b"", data)
    data = rows(packed_row(32, lambda r, g, b, x: b << 24 | g << 16 | r << 8))
    masks = struct.pack("<III", 0x0000FF00, 0x00FF0000, 0xFF000000)
    write(folder, "bitfields-32bit.bmp", info_header(40, WIDTH, HEIGHT, 32, 3, len(data)), masks, data)
    # Alpha in a version-5 header: opaque, transparent and half-covered pixels in turn.
    alphas = (255, 0, 128)
    data = rows(packed_row(32, lambda r, g, b, x: alphas[x % 3] << 24 | r << 16 | g << 8 | b))
    info = info_header(124, WIDTH, HEIGHT, 32, 3, len(data), 0,
                       (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000))
    write(folder, "bitfields-32bit-alpha.bmp", info, b"", data)

    for bits, compression in ((8, 1), (4, 2)):
        data = rle(bits, lambda y: [index_at(x, y, 16) for x in range(WIDTH)])
        write(folder, f"rle{bits}.bmp", info_header(40, WIDTH, HEIGHT, bits, compression, len(data), 16),
              palette_bytes(16), data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/bmp")
