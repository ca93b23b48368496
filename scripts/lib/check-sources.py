#!/usr/bin/env python3
"""Checks that every C++ source in git is built: named in a CMake file of its folder or above.

The CMake files list their sources by hand, so a new file that nobody lists would be left out
of every build, and its tests would silently never run. A fuzz target's source is named by its
target alone (vorn_add_fuzzer(fuzz_x) builds fuzz_x.cpp).
"""
import pathlib
import re
import subprocess
import sys


def cmake_text(folder: pathlib.PurePosixPath) -> str:
    """The CMake files of a folder and every folder above it, as one text."""
    texts = []
    for d in [folder, *folder.parents]:
        for f in (*pathlib.Path(d).glob("CMakeLists.txt"), *pathlib.Path(d).glob("*.cmake")):
            texts.append(f.read_text(encoding="utf-8"))
    return "\n".join(texts)


def main() -> int:
    files = subprocess.run(["git", "ls-files", "*.cpp"], check=True, capture_output=True,
                           text=True).stdout.split()
    unlisted = []
    for name in files:
        path = pathlib.PurePosixPath(name)
        if "corpus" in path.parts:
            continue
        text = cmake_text(path.parent)
        if re.search(rf"(?<![\w.-]){re.escape(path.name)}\b", text):
            continue
        if re.search(rf"vorn_add_fuzzer\(\s*{re.escape(path.stem)}\b", text):
            continue
        unlisted.append(name)
    for name in unlisted:
        print(f"sources: {name} is named in no CMake file, so no build compiles it",
              file=sys.stderr)
    if not unlisted:
        print(f"sources: all {len(files)} built")
    return 1 if unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
