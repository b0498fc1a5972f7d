#!/usr/bin/env python3
# Draws Kelvaro's application icon (a stacked barcode on a white card, crossed by a red scan line):
# the 32 x 32, 16-colour indexed PNG, the same glyph as a scalable SVG, and PNGs of the sizes that
# launchers ask for, area-averaged from the glyph: python3 tools/make_icon.py app
import struct
import sys
import zlib

SIZE = 32
# Palette index: colour (red, green, blue, alpha). Index 0 is the transparent background.
PALETTE = [
    (0, 0, 0, 0),  # 0 background
    (255, 255, 255, 255),  # 1 card
    (96, 96, 112, 255),  # 2 card edge
    (16, 16, 32, 255),  # 3 bars
    (220, 32, 32, 255),  # 4 scan line
    (200, 200, 208, 255),  # 5 card shadow
]

# Each symbol row: widths of alternating bars and spaces between the start and the stop pattern,
# varied from row to row so the glyph reads as a stacked code rather than as stripes.
DATA_ROWS = [
    [1, 2, 2, 1, 1, 1, 3, 1, 1, 2, 1],
    [2, 1, 1, 2, 3, 1, 1, 1, 2, 1, 1],
    [1, 1, 3, 2, 1, 2, 1, 1, 1, 1, 2],
    [3, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1],
]
ROW_TOP = [6, 11, 16, 21]
ROW_HEIGHT = 4
SCAN_LINE_Y = 15


def draw():
    pixels = [[0] * SIZE for _ in range(SIZE)]
    for y in range(4, 29):
        for x in range(2, 31):
            pixels[y][x] = 5  # shadow, one pixel down and right of the card
    for y in range(3, 28):
        for x in range(1, 30):
            edge = y in (3, 27) or x in (1, 29)
            pixels[y][x] = 2 if edge else 1
    for top, widths in zip(ROW_TOP, DATA_ROWS):
        bars = []  # x positions that are dark in this row
        bars += [4, 5, 6, 8, 10]  # start pattern: a wide bar, then thin bars
        x, dark = 12, True
        for width in widths:
            if dark:
                bars += range(x, x + width)
            x += width
            dark = not dark
        bars += [24, 26, 27]  # stop pattern
        for y in range(top, top + ROW_HEIGHT):
            for bx in bars:
                pixels[y][bx] = 3
    for x in range(2, 29):
        pixels[SCAN_LINE_Y][x] = 4
    return pixels


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)  # 4-bit indexed colour
    palette = b"".join(bytes(c[:3]) for c in PALETTE)
    alpha = bytes(c[3] for c in PALETTE)
    raw = b""
    for row in pixels:
        raw += b"\0" + bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"tRNS", alpha) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


SIZES = [16, 22, 24, 48, 64, 128, 256]


def svg(pixels):
    # One rectangle per run of a colour within a row keeps the file small and the edges crisp.
    rects = []
    for y, row in enumerate(pixels):
        x = 0
        while x < SIZE:
            index = row[x]
            end = x
            while end < SIZE and row[end] == index:
                end += 1
            if PALETTE[index][3]:
                r, g, b, _ = PALETTE[index]
                rects.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">\n' + "\n".join(rects) +
            "\n</svg>\n")


def scaled_png(pixels, size):
    # Each output pixel averages the glyph's pixels it covers, weighted by the area covered,
    # with colours premultiplied by their alpha.
    step = SIZE / size
    raw = b""
    for oy in range(size):
        raw += b"\0"
        for ox in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            y0, y1 = oy * step, (oy + 1) * step
            x0, x1 = ox * step, (ox + 1) * step
            for gy in range(int(y0), min(SIZE, int(y1 + 0.999999))):
                hy = min(y1, gy + 1) - max(y0, gy)
                for gx in range(int(x0), min(SIZE, int(x1 + 0.999999))):
                    w = hy * (min(x1, gx + 1) - max(x0, gx))
                    if w <= 0:
                        continue
                    r, g, b, a = PALETTE[pixels[gy][gx]]
                    acc[0] += w * r * a
                    acc[1] += w * g * a
                    acc[2] += w * b * a
                    acc[3] += w * a
            area = step * step
            alpha = acc[3] / area
            if acc[3] > 0:
                rgb = [round(c / acc[3]) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            raw += bytes(rgb + [round(alpha)])
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT_DIR")
    pixels = draw()
    out_dir = sys.argv[1]
    with open(f"{out_dir}/kelvaro.png", "wb") as out:
        out.write(png(pixels))
    with open(f"{out_dir}/icons/kelvaro.svg", "w") as out:
        out.write(svg(pixels))
    for size in SIZES:
        with open(f"{out_dir}/icons/kelvaro-{size}.png", "wb") as out:
            out.write(scaled_png(pixels, size))
