#!/usr/bin/env python3
"""scripts/lib/check-tracked.py over a small repository with one build output added in each case:
byte code, objects, programs, packages, an exported icon, a build tree's files and folders."""
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script

# Sources only; the guide's pictures are sources too.
FILES = {
    "core/a.cpp": "",
    "scripts/lib/tool.py": "",
    "docs/pictures/window.png": "",
    "packaging/VornDocumentFetcher.ini": "",
    "tests/build.md": "",
    "icons.txt": "",
}

P = "tracked: "
FIX = "; remove it (git rm --cached) and let .gitignore keep it out"


def output(name: str, why: str) -> Case:
    return Case(name, [Edit(name, None, "x")], [f"{P}{name}: {why}{FIX}"])


CASES = [
    output("build/native/CMakeCache.txt", "build/ is written by a build or a tool"),
    output("out/report.txt", "out/ is written by a build or a tool"),
    output("Icon/appicon", "Icon/ is written by a build or a tool"),
    output("scripts/lib/__pycache__/tool.cpython-311.pyc",
           "__pycache__/ is written by a build or an interpreter"),
    output("tests/CMakeFiles/x.txt", "CMakeFiles/ is written by a build or an interpreter"),
    output("tests/CMakeCache.txt", "a build tree's file"),
    output("compile_commands.json", "a build tree's file"),
    output("scripts/lib/tool.pyc", "a .pyc file is a build output"),
    output("core/a.o", "a .o file is a build output"),
    output("tools/Helper.EXE", "a .exe file is a build output"),
    output("packaging/vorndmsclntlib.dll", "a .dll file is a build output"),
    output("VornDocumentFetcher-1.0.0-i686.msi", "a .msi file is a build output"),
    output("app/win32/VornDocumentFetcher.ico", "a .ico file is a build output"),
    output("VornDocumentFetcher-1.0.0-i686.zip", "a .zip file is a build output"),
]


class CheckTrackedTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES
    GIT = True

    def command(self, root: Path) -> list[str]:
        return script("check-tracked.py")  # over the repository it runs in


if __name__ == "__main__":
    unittest.main()
