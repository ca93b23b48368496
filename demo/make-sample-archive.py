#!/usr/bin/env python3
"""Writes the demo's sample archive, in the local archive library's folder layout.

Usage: make-sample-archive.py ARCHIVE_ROOT

Creates ARCHIVE_ROOT/FACT/ with documents.tsv, data.tsv and the content files: scanned
invoice pages as small uncompressed baseline TIFFs (and one BMP) drawn here, plus a text note
of another kind. The output depends on nothing but this script, so two runs give the same bytes.

The searches the demo relies on:
  /QRY 4711                    two documents (nid 1002, then 1001), one image each
  /QRY 1001=4713,25=l'hiver    one document, whose image is a BMP
"""

import os
import struct
import sys

ARCHIVE = "FACT"
IMAGE_KIND = "2000"
NOTE_KIND = "1000"
WIDTH, HEIGHT = 200, 260

# docid, nid, creation date, invoice number (c1001), season (c25), page colour, big digit
DOCUMENTS = [
    ("D1001", "1001", "2024-01-15", "4711", "l'hiver", (70, 110, 200), "1"),
    ("D1002", "1002", "2024-02-03", "4711", "printemps", (40, 150, 80), "2"),
    ("D1003", "1003", "2024-07-21", "4712", "été", (200, 120, 30), "3"),
    ("D1004", "1004", "2024-12-09", "4713", "l'hiver", (150, 60, 160), "4"),
]

# docid, dataid, name (gives the extension), kind, content file, pages
ITEMS = [
    ("D1001", "5001", "4711-invoice.tif", IMAGE_KIND, "D1001/5001.tif", "1"),
    ("D1001", "5002", "4711-note.txt", NOTE_KIND, "D1001/5002.txt", "1"),
    ("D1002", "5003", "4711-reminder.tif", IMAGE_KIND, "D1002/5003.tif", "1"),
    ("D1003", "5004", "4712-invoice.tif", IMAGE_KIND, "D1003/5004.tif", "1"),
    ("D1004", "5005", "4713-invoice.bmp", IMAGE_KIND, "D1004/5005.bmp", "1"),
]

# 5 x 7 dot patterns of the digits, one string of 5 bits per row.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


class Page:
    """An RGB picture, rows top to bottom, drawn with filled rectangles."""

    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(colour) * (width * height))

    def fill(self, x0, y0, x1, y1, colour):
        x0, x1 = max(0, x0), min(self.width, x1)
        row = bytes(colour) * (x1 - x0)
        for y in range(max(0, y0), min(self.height, y1)):
            start = (y * self.width + x0) * 3
            self.pixels[start:start + len(row)] = row

    def text(self, x, y, digits, scale, colour):
        for glyph in digits:
            for r, bits in enumerate(GLYPHS[glyph]):
                for c, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + c * scale, y + r * scale, x + (c + 1) * scale,
                                  y + (r + 1) * scale, colour)
            x += 6 * scale


def tint(colour, amount):
    """The colour mixed with white: 0 keeps it, 1 gives white."""
    return tuple(int(c + (255 - c) * amount) for c in colour)


def invoice_page(colour, invoice, digit):
    page = Page(WIDTH, HEIGHT, tint(colour, 0.85))
    ink, dark = (40, 40, 40), tuple(c * 6 // 10 for c in colour)
    page.fill(0, 0, WIDTH, 4, dark)                       # frame
    page.fill(0, HEIGHT - 4, WIDTH, HEIGHT, dark)
    page.fill(0, 0, 4, HEIGHT, dark)
    page.fill(WIDTH - 4, 0, WIDTH, HEIGHT, dark)
    page.fill(4, 4, WIDTH - 4, 40, colour)                # header band with stripes
    for x in range(8, WIDTH - 8, 12):
        page.fill(x, 32, x + 6, 36, tint(colour, 0.5))
    page.text(12, 10, invoice, 3, (255, 255, 255))        # the invoice number
    for y in range(56, 110, 12):                          # address and text lines
        page.fill(14, y, 14 + (y * 7) % 70 + 60, y + 5, (150, 150, 150))
    page.text(WIDTH // 2 - 30, 112, digit, 10, dark)      # the big digit
    for y in range(200, 236, 9):                          # the table of amounts
        page.fill(14, y, WIDTH - 14, y + 1, ink)
        page.fill(WIDTH - 60, y + 3, WIDTH - 18, y + 7, ink)
    return page


def tiff(page):
    """Baseline TIFF: little-endian, RGB, 8 bits per sample, uncompressed, 16-row strips."""
    rows_per_strip = 16
    row_bytes = page.width * 3
    strips = [bytes(page.pixels[y * row_bytes:min(page.height, y + rows_per_strip) * row_bytes])
              for y in range(0, page.height, rows_per_strip)]
    header_size = 8
    bits_at = header_size
    resolution_at = bits_at + 6
    offsets_at = resolution_at + 16
    counts_at = offsets_at + 4 * len(strips)
    data_at = counts_at + 4 * len(strips)
    strip_offsets, at = [], data_at
    for strip in strips:
        strip_offsets.append(at)
        at += len(strip)
    ifd_at = at + (at & 1)

    SHORT, LONG, RATIONAL = 3, 4, 5
    entries = [  # tag, type, count, value or offset; in increasing tag order
        (256, SHORT, 1, page.width),
        (257, SHORT, 1, page.height),
        (258, SHORT, 3, bits_at),
        (259, SHORT, 1, 1),               # no compression
        (262, SHORT, 1, 2),               # RGB
        (273, LONG, len(strips), offsets_at),
        (277, SHORT, 1, 3),
        (278, SHORT, 1, rows_per_strip),
        (279, LONG, len(strips), counts_at),
        (282, RATIONAL, 1, resolution_at),
        (283, RATIONAL, 1, resolution_at + 8),
        (284, SHORT, 1, 1),               # chunky
        (296, SHORT, 1, 2),               # inches
    ]
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at))
    out += struct.pack("<3H", 8, 8, 8)
    out += struct.pack("<4I", 72, 1, 72, 1)
    out += struct.pack(f"<{len(strips)}I", *strip_offsets)
    out += struct.pack(f"<{len(strips)}I", *(len(s) for s in strips))
    for strip in strips:
        out += strip
    out += b"\0" * (ifd_at - len(out))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack("<HH", value, 0) if kind == SHORT else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0)
    return bytes(out)


def bmp(page):
    """24-bit BMP, rows bottom to top, each padded to four bytes, blue-green-red."""
    row_bytes = (page.width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(page.height)):
        row = page.pixels[y * page.width * 3:(y + 1) * page.width * 3]
        for x in range(0, len(row), 3):
            pixels += bytes((row[x + 2], row[x + 1], row[x]))
        pixels += b"\0" * (row_bytes - page.width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, page.width, page.height, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    folder = os.path.join(sys.argv[1], ARCHIVE)

    lines = ["docid\tnid\tversion\trevision\tcreation_date\tflags\tc1001\tc25"]
    for docid, nid, date, invoice, season, _, _ in DOCUMENTS:
        lines.append("\t".join((docid, nid, "1", "1", date, "0", invoice, season)))
    write(os.path.join(folder, "documents.tsv"), ("\n".join(lines) + "\n").encode("utf-8"))

    lines = ["docid\tdataid\tname\tkind\tfile\tpages"]
    lines += ["\t".join(item) for item in ITEMS]
    write(os.path.join(folder, "data.tsv"), ("\n".join(lines) + "\n").encode("utf-8"))

    pages = {docid: invoice_page(colour, invoice, digit)
             for docid, _, _, invoice, _, colour, digit in DOCUMENTS}
    for docid, dataid, name, kind, file, _ in ITEMS:
        path = os.path.join(folder, file)
        if kind != IMAGE_KIND:
            write(path, f"Note on invoice {name[:4]}: paid by bank transfer.\n".encode("utf-8"))
        elif name.endswith(".bmp"):
            write(path, bmp(pages[docid]))
        else:
            write(path, tiff(pages[docid]))
    print(f"sample archive: {folder} ({len(DOCUMENTS)} documents, {len(ITEMS)} items)")


if __name__ == "__main__":
    main()
