#!/usr/bin/env python3
"""Checks that every C++ source in git is built: named in a CMake file of its folder or above;
and that a GoogleTest file's suites are named after it.

The CMake files list their sources by hand, so a new file that nobody lists would be left out
of every build, and its tests would silently never run. A fuzz target's source is named by its
target alone (vorn_add_fuzzer(fuzz_x) builds fuzz_x.cpp).

Every suite of XTest.cpp begins with X (X, XDeathTest, XRefused...), so that the name of a failing
test leads to its file.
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


SUITE = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,", re.M)


def misnamed_suites(files: list[str]) -> list[str]:
    problems = []
    for name in files:
        path = pathlib.PurePosixPath(name)
        if not path.stem.endswith("Test"):
            continue
        subject = path.stem.removesuffix("Test")
        for suite in sorted(set(SUITE.findall(pathlib.Path(name).read_text(encoding="utf-8")))):
            if not suite.startswith(subject):
                problems.append(f"sources: {name} holds the suite {suite}, not named after it")
    return problems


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
    misnamed = misnamed_suites(files)
    for problem in misnamed:
        print(problem, file=sys.stderr)
    if not unlisted and not misnamed:
        print(f"sources: all {len(files)} built, every test suite named after its file")
    return 1 if unlisted or misnamed else 0


if __name__ == "__main__":
    sys.exit(main())
