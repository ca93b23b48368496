"""Copies a PE with header flags or bytes changed in place: the PE check's probes that no link makes."""
from __future__ import annotations

import argparse
import struct
import sys
from pathlib import Path


def number(text: str) -> int:
    return int(text, 0)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path)
    parser.add_argument("target", type=Path)
    parser.add_argument("--set-flags", type=number, default=0,
                        help="DllCharacteristics bits to set; each must be clear")
    parser.add_argument("--clear-flags", type=number, default=0,
                        help="DllCharacteristics bits to clear; each must be set")
    parser.add_argument("--replace", nargs=2, metavar=("OLD", "NEW"),
                        help="text found exactly once, and its replacement of the same length")
    args = parser.parse_args()

    image = bytearray(args.source.read_bytes())
    (header,) = struct.unpack_from("<I", image, 0x3C)
    if image[header:header + 4] != b"PE\0\0":
        sys.exit(f"{args.source}: not a PE image")
    # After the signature and the file header; the same offset in PE32 and PE32+.
    at = header + 4 + 20 + 70
    (flags,) = struct.unpack_from("<H", image, at)
    # A patch that changes nothing would leave the probe as good as the program.
    if flags & args.set_flags or ~flags & args.clear_flags:
        sys.exit(f"{args.source}: DllCharacteristics {flags:#06x} already as asked")
    struct.pack_into("<H", image, at, (flags | args.set_flags) & ~args.clear_flags)

    if args.replace:
        old, new = (text.encode() for text in args.replace)
        if len(old) != len(new) or image.count(old) != 1:
            sys.exit(f"{args.source}: {old!r} not found exactly once, or {new!r} of another length")
        start = image.index(old)
        image[start:start + len(old)] = new

    args.target.write_bytes(image)
    return 0


if __name__ == "__main__":
    sys.exit(main())
