#!/usr/bin/env python3
"""scripts/lib/check-docs.py over a small repository, with one fault planted in each case: a path,
a link or a preset that is not there, a folder the folders table leaves out."""
import json
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script

GUIDE = "docs/guide.md"
ARCHITECTURE = "docs/architecture.md"

FILES = {
    "README.md": "# Fixture\n\nSee [the guide](docs/guide.md) and `core/a.h`.\n",
    GUIDE: """# Guide

The header `core/a.h`, its Windows half `core/win32/b.cpp`, the tests `tests/unit/<name>.cpp`
and the folder `scripts/lib/`; a build's `build/native/x` is no source.

    cmake --preset native
    cmake --build --preset native
    ctest --preset native -L checks

The `win32` preset, [the architecture](architecture.md), [a header](../core/a.h) and
[a folder](../scripts/lib/) are there.
""",
    ARCHITECTURE: """# Architecture

## Folders

| Folder | What |
|---|---|
| `core/` | the ground floor; `*/win32/` its Windows half |
| `docs/` | these documents |
| `scripts/` | the entry points; `lib` their helpers |
| `tests/` | `unit` |

## After
""",
    "CMakePresets.json": json.dumps({
        "configurePresets": [{"name": "native"}, {"name": "win32"}],
        "buildPresets": [{"name": "native"}],
        "testPresets": [{"name": "native"}],
    }),
    "core/a.h": "",
    "core/win32/b.cpp": "",
    "scripts/lib/c.py": "",
    "tests/unit/aTest.cpp": "",
}

P = "docs: "
CASES = [
    Case("a path whose first part is there and the rest not",
         [Edit(GUIDE, "`core/a.h`, its", "`core/missing.h`, its")],
         [P + GUIDE + ":3: `core/missing.h` does not exist"]),
    Case("a path missing below the second level",
         [Edit(GUIDE, "`core/win32/b.cpp`", "`core/win32/c.cpp`")],
         [P + GUIDE + ":3: `core/win32/c.cpp` does not exist"]),
    Case("a pattern that matches nothing", [Edit(GUIDE, "<name>.cpp", "<name>.py")],
         [P + GUIDE + ":3: `tests/unit/<name>.py` does not exist"]),
    Case("a file named as a folder", [Edit(GUIDE, "`scripts/lib/`", "`scripts/lib/c.py/`")],
         [P + GUIDE + ":4: `scripts/lib/c.py/` does not exist"]),
    Case("a folder pattern that only files match", [Edit(GUIDE, "`scripts/lib/`", "`core/<x>.h/`")],
         [P + GUIDE + ":4: `core/<x>.h/` does not exist"]),
    Case("a path in a code block", [Edit(GUIDE, "-L checks", "-L checks core/gone.cmake")],
         [P + GUIDE + ":8: `core/gone.cmake` does not exist"]),
    Case("a link with a dot that leads nowhere", [Edit(GUIDE, "(architecture.md)", "(design.md)")],
         [P + GUIDE + ":10: link to design.md leads nowhere"]),
    Case("a link up a folder that leads nowhere", [Edit(GUIDE, "(../core/a.h)", "(../core/z.h)")],
         [P + GUIDE + ":10: link to ../core/z.h leads nowhere"]),
    Case("a link to a folder that is a file",
         [Edit(GUIDE, "(../scripts/lib/)", "(../scripts/lib/c.py/)")],
         [P + GUIDE + ":11: link to ../scripts/lib/c.py/ leads nowhere"]),
    Case("a link from the top", [Edit("README.md", "(docs/guide.md)", "(docs/guides.md)")],
         [P + "README.md:3: link to docs/guides.md leads nowhere"]),
    Case("a configure preset that is not there",
         [Edit(GUIDE, "cmake --preset native", "cmake --preset win64")],
         [P + GUIDE + ":6: there is no configure preset `win64`"]),
    Case("a build preset that is only a configure preset",
         [Edit(GUIDE, "cmake --build --preset native", "cmake --build --preset win32")],
         [P + GUIDE + ":7: there is no build preset `win32`"]),
    Case("a test preset that is only a configure preset",
         [Edit(GUIDE, "ctest --preset native", "ctest --preset win32")],
         [P + GUIDE + ":8: there is no test preset `win32`"]),
    Case("a preset named in prose",
         [Edit(GUIDE, "The `win32` preset", "The `win32` and `arm` presets")],
         [P + GUIDE + ":10: there is no configure preset `arm`"]),
    Case("a second-level folder the table leaves out", [Edit("tests/e2e/d.py", None, "")],
         [P + ARCHITECTURE + ": the folders table does not name tests/e2e/"]),
    Case("a top-level folder the table leaves out", [Edit("bench/e.cpp", None, "")],
         [P + ARCHITECTURE + ": the folders table does not name bench/"]),
    Case("a folder named in the row of another",
         [Edit(ARCHITECTURE, "their helpers", "their helpers, `unit`"),
          Edit(ARCHITECTURE, "| `unit` |", "| |")],
         [P + ARCHITECTURE + ": the folders table does not name tests/unit/"]),
    Case("a pattern's folders", [Edit(ARCHITECTURE, "; `*/win32/` its Windows half", "")],
         [P + ARCHITECTURE + ": the folders table does not name core/win32/"]),
    Case("no folders table", [Edit(ARCHITECTURE, "## Folders", "## Directories")],
         [P + ARCHITECTURE + ": no folders table (a '## Folders' section with a table)"]),
]


class CheckDocsTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES
    GIT = True

    def command(self, root: Path) -> list[str]:
        return script("check-docs.py") + [str(root)]


if __name__ == "__main__":
    unittest.main()
