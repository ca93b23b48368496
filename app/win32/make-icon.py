#!/usr/bin/env python3
"""Draws the program's icon and writes it as a .ico with 16x16 and 32x32 images in 256 colours.

Usage: make-icon.py OUTPUT.ico [PREVIEW.ppm]

The motif: an amber square tile with a dark purple rim, bearing a black magnifying glass with a
pencil laid across its lens. Shapes are drawn in a unit square, sampled 8x8 times per pixel and
mapped onto a fixed palette, so the output depends on nothing but this script.
"""

import math
import struct
import sys

SIZES = (16, 32)
SUPERSAMPLE = 8

AMBER = (255, 184, 28)
AMBER_LIGHT = (255, 226, 140)  # the lens: amber seen through glass
PURPLE = (62, 16, 82)
BLACK = (0, 0, 0)
PENCIL_BODY = (40, 110, 220)
PENCIL_EDGE = (20, 60, 140)
WOOD = (240, 200, 150)
GRAPHITE = (60, 60, 60)
FERRULE = (170, 170, 180)
ERASER = (240, 120, 150)
WHITE = (255, 255, 255)
BASE_COLOURS = (AMBER, AMBER_LIGHT, PURPLE, BLACK, PENCIL_BODY, PENCIL_EDGE, WOOD, GRAPHITE,
                FERRULE, ERASER, WHITE)


def palette():
    """The drawing's own colours first, then a 6x6x6 cube and a grey ramp: 256 entries."""
    colours = list(BASE_COLOURS)
    steps = (0, 51, 102, 153, 204, 255)
    colours += [(r, g, b) for r in steps for g in steps for b in steps]
    while len(colours) < 256:
        grey = (len(colours) - len(BASE_COLOURS) - 216) * 255 // 28
        colours.append((grey, grey, grey))
    return colours[:256]


def in_rounded_square(x, y, inset, radius):
    lo, hi = inset, 1.0 - inset
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def segment_distance(x, y, ax, ay, bx, by):
    """Distance from (x, y) to segment a-b, and the position t along it (0 at a, 1 at b)."""
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)), t


LENS_X, LENS_Y, LENS_R, RING = 0.42, 0.42, 0.25, 0.075
HANDLE = (0.61, 0.61, 0.84, 0.84, 0.075)  # from, to, half width
# The pencil lies across the lens from lower left (point) to upper right (eraser).
PENCIL = (0.16, 0.80, 0.80, 0.16, 0.065)


def pencil_colour(x, y):
    ax, ay, bx, by, half = PENCIL
    length = math.hypot(bx - ax, by - ay)
    # Along the axis, s in [0, 1]; across it, signed distance d.
    ux, uy = (bx - ax) / length, (by - ay) / length
    s = ((x - ax) * ux + (y - ay) * uy) / length
    d = (x - ax) * -uy + (y - ay) * ux
    if s < 0.0 or s > 1.0:
        return None
    if s < 0.17:  # the sharpened cone narrows to the point
        if abs(d) > half * s / 0.17:
            return None
        return GRAPHITE if s < 0.07 else WOOD
    if abs(d) > half:
        return None
    if s > 0.88:
        return ERASER
    if s > 0.80:
        return FERRULE
    return PENCIL_EDGE if abs(d) > half * 0.55 else PENCIL_BODY


def colour_at(x, y):
    """The colour at a point of the unit square (y down), or None outside the tile."""
    if not in_rounded_square(x, y, 0.0, 0.14):
        return None
    colour = PURPLE
    if in_rounded_square(x, y, 0.09, 0.06):
        colour = AMBER
    r = math.hypot(x - LENS_X, y - LENS_Y)
    if r <= LENS_R - RING:
        colour = AMBER_LIGHT
    elif r <= LENS_R:
        colour = BLACK
    if segment_distance(x, y, *HANDLE[:4])[0] <= HANDLE[4]:
        colour = BLACK
    return pencil_colour(x, y) or colour


def render(size, colours):
    """Rows top to bottom of palette indices, or None for transparent pixels."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            samples = [colour_at((px + (i + 0.5) / n) / size, (py + (j + 0.5) / n) / size)
                       for j in range(n) for i in range(n)]
            inside = [c for c in samples if c is not None]
            if len(inside) * 2 < len(samples):
                row.append(None)
                continue
            mean = tuple(sum(c[k] for c in inside) / len(inside) for k in range(3))
            row.append(min(range(len(colours)),
                           key=lambda i: sum((colours[i][k] - mean[k]) ** 2 for k in range(3))))
        rows.append(row)
    return rows


def bmp_image(rows, colours):
    """BITMAPINFOHEADER, palette, 8-bit colour rows and 1-bit mask rows, both bottom-up."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    xor = b"".join(bytes(i or 0 for i in row) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + table + xor + mask


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        # Width, height, colour count 0 (meaning 256), reserved, planes, bits, size, offset.
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(image), offset + len(data))
        data += image
    return out + data


def ppm(rows, colours, scale=8):
    """A magnified preview, transparent pixels shown white."""
    size = len(rows)
    body = bytearray()
    for row in rows:
        line = bytearray()
        for index in row:
            line += bytes(WHITE if index is None else colours[index]) * scale
        body += bytes(line) * scale
    return b"P6 %d %d 255\n" % (size * scale, size * scale) + bytes(body)


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 1
    colours = palette()
    renders = [(size, render(size, colours)) for size in SIZES]
    with open(argv[1], "wb") as f:
        f.write(ico([(size, bmp_image(rows, colours)) for size, rows in renders]))
    if len(argv) == 3:
        with open(argv[2], "wb") as f:
            f.write(ppm(renders[-1][1], colours))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
