#!/usr/bin/env python3
"""Checks that every include of the project's own headers runs down the layers, never up.

core <- archive <- fetch <- app: a folder may include its own layer and those below it. A
win32/ folder serves the folder it sits in: only it (and the Win32 halves above it) may include
win32 headers, so the portable core never reaches <windows.h> through a header of ours. The
local archive library and the shared tools stand beside the layers and use only the ground
floor (localarchive also the library's function list in archive/, and its Win32 half the window
search it shares with the tools).

Usage: check-layers.py [ROOT]   (default: the checkout this file is in)
"""
import pathlib
import re
import subprocess
import sys

RANK = {"core": 0, "archive": 1, "fetch": 2, "app": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path: str) -> tuple[str, bool]:
    """The layer or side folder a path belongs to, and whether it is a Win32 half."""
    parts = path.split("/")
    return parts[0], len(parts) > 2 and parts[1] == "win32"


def allowed(source: str, header: str) -> bool:
    src, src_win = folder_of(source)
    dst, dst_win = folder_of(header)
    if dst_win and not src_win and src in (*RANK, "localarchive"):
        return False  # a portable file never includes a Win32 header
    if src in RANK:
        return dst in RANK and RANK[dst] <= RANK[src]
    if src == "localarchive":
        return dst in ("core", "localarchive") or header in (
            "archive/VornFunctions.h", "archive/VornLibrary.h") or (
                src_win and header == "tools/WindowSearch.h")
    if src == "tools":
        return dst in ("core", "tools")
    return True  # tests, demo and bench may use anything


def main() -> int:
    default = pathlib.Path(__file__).resolve().parents[2]
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                           capture_output=True, text=True).stdout.split()
    faults = []
    for source in files:
        if folder_of(source)[0] not in (*RANK, "localarchive", "tools"):
            continue
        for header in INCLUDE.findall((root / source).read_text(encoding="utf-8")):
            # A name without a folder is the file's neighbour or a header made at configure time.
            if "/" in header and not allowed(source, header):
                faults.append(f"{source}: includes {header}")
    for fault in faults:
        print(f"layers: {fault}", file=sys.stderr)
    if not faults:
        print("layers: every include runs down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
