#!/usr/bin/env python3
"""Checks that git tracks no build output: everything committed is a source.

Files a build, a test run or an interpreter writes have come into commits unnoticed (a Python
byte-code cache, the icon the release test exports from the MSI's Icon table), and a merge
brought one back after it was removed. Once committed, such a file shadows nothing and is
rebuilt anyway, but it goes stale and hides what the build really makes. The program's icon is
drawn at build time (app/win32/make-icon.py), so no icon is a source here; the pictures in
docs/pictures are sources (the guide shows and the packages ship them) and stay allowed.
"""
import pathlib
import subprocess
import sys

# Byte code, objects, libraries, programs, packages and resources that only a build makes.
OUTPUT_SUFFIXES = {
    ".pyc", ".pyo",
    ".o", ".obj", ".a", ".lib", ".so", ".dll", ".exe", ".exp", ".ilk", ".pdb", ".res", ".gch",
    ".msi", ".msm", ".msp", ".mst", ".cab", ".wixobj", ".wixpdb",
    ".ico", ".zip",
}
# Folders only a build or a tool writes: byte-code caches, CMake's own, the build trees, and
# the folder msiinfo exports the Icon table's streams into.
OUTPUT_FOLDERS = {"__pycache__", "CMakeFiles"}
OUTPUT_TOP_FOLDERS = {"build", "out", "Icon"}
OUTPUT_NAMES = {"CMakeCache.txt", "compile_commands.json", ".ninja_log", ".ninja_deps"}


def why_output(name: str) -> str | None:
    path = pathlib.PurePosixPath(name)
    if path.parts[0] in OUTPUT_TOP_FOLDERS:
        return f"{path.parts[0]}/ is written by a build or a tool"
    for part in path.parts[:-1]:
        if part in OUTPUT_FOLDERS:
            return f"{part}/ is written by a build or an interpreter"
    if path.name in OUTPUT_NAMES:
        return "a build tree's file"
    if path.suffix.lower() in OUTPUT_SUFFIXES:
        return f"a {path.suffix.lower()} file is a build output"
    return None


def main() -> int:
    files = subprocess.run(["git", "ls-files", "-z"], check=True, capture_output=True,
                           text=True).stdout.split("\0")
    found = [(name, why) for name in files if name and (why := why_output(name))]
    for name, why in found:
        print(f"tracked: {name}: {why}; remove it (git rm --cached) and let .gitignore keep it "
              "out", file=sys.stderr)
    if not found:
        print(f"tracked: all {len([f for f in files if f])} files are sources")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
