#!/usr/bin/env python3
"""scripts/lib/check-layers.py over a small repository of the four layers, their Win32 halves and
the folders beside them, with one include that breaks the layers planted in each case."""
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script


def includes(*headers: str) -> str:
    return "".join(f'#include "{h}"\n' for h in headers)


# Every include here is allowed: down the layers, a Win32 half's own headers, the side folders'.
FILES = {
    "core/a.h": includes("core/b.h") + "#include <string>\n",
    "core/b.h": "",
    "core/win32/w.h": includes("core/a.h"),
    "core/win32/w.cpp": includes("core/win32/w.h", "w.h"),
    "archive/c.h": includes("core/a.h"),
    "archive/VornFunctions.h": "",
    "archive/VornLibrary.h": "",
    "archive/win32/m.cpp": includes("archive/c.h", "core/win32/w.h"),
    "fetch/f.h": includes("archive/c.h", "core/b.h"),
    "app/d.cpp": includes("fetch/f.h", "app/d.h"),
    "app/d.h": "",
    "app/win32/x.cpp": includes("app/d.h", "fetch/f.h", "archive/win32/m.h", "core/win32/w.h"),
    "localarchive/l.cpp": includes("core/a.h", "archive/VornFunctions.h", "archive/VornLibrary.h",
                                   "localarchive/l.h"),
    "localarchive/win32/e.cpp": includes("core/win32/w.h", "localarchive/l.h",
                                         "tools/WindowSearch.h"),
    "tools/t.cpp": includes("core/win32/w.h", "tools/o.h"),
    "tests/unit/u.cpp": includes("app/win32/x.h", "fetch/f.h"),
    "demo/v.cpp": includes("localarchive/l.h"),
}

P = "layers: "


def adding(path: str, header: str, spelling: str = "#include \"{}\"\n") -> list[Edit]:
    return [Edit(path, None, FILES[path] + spelling.format(header))]


CASES = [
    Case("core includes archive", adding("core/a.h", "archive/c.h"),
         [P + "core/a.h: includes archive/c.h"]),
    Case("archive includes fetch", adding("archive/c.h", "fetch/f.h"),
         [P + "archive/c.h: includes fetch/f.h"]),
    Case("fetch includes app", adding("fetch/f.h", "app/d.h"), [P + "fetch/f.h: includes app/d.h"]),
    Case("an include written with spaces", adding("fetch/f.h", "app/d.h", '  #  include  "{}"\n'),
         [P + "fetch/f.h: includes app/d.h"]),
    Case("a portable file includes its own Win32 half", adding("app/d.cpp", "app/win32/x.h"),
         [P + "app/d.cpp: includes app/win32/x.h"]),
    Case("a portable file includes a lower Win32 half", adding("fetch/f.h", "core/win32/w.h"),
         [P + "fetch/f.h: includes core/win32/w.h"]),
    Case("a Win32 half includes the layer above", adding("archive/win32/m.cpp", "app/win32/x.h"),
         [P + "archive/win32/m.cpp: includes app/win32/x.h"]),
    Case("the local archive includes another archive header",
         adding("localarchive/l.cpp", "archive/c.h"),
         [P + "localarchive/l.cpp: includes archive/c.h"]),
    Case("the local archive's portable part includes a Win32 header",
         adding("localarchive/l.cpp", "core/win32/w.h"),
         [P + "localarchive/l.cpp: includes core/win32/w.h"]),
    Case("the local archive's portable part includes the tools' window search",
         adding("localarchive/l.cpp", "tools/WindowSearch.h"),
         [P + "localarchive/l.cpp: includes tools/WindowSearch.h"]),
    Case("the local archive's Win32 half includes another tool header",
         adding("localarchive/win32/e.cpp", "tools/o.h"),
         [P + "localarchive/win32/e.cpp: includes tools/o.h"]),
    Case("a tool includes a layer above the ground", adding("tools/t.cpp", "fetch/f.h"),
         [P + "tools/t.cpp: includes fetch/f.h"]),
    Case("every fault named, each file once",
         adding("core/b.h", "fetch/f.h") + adding("app/d.h", "app/win32/x.h"),
         [P + "app/d.h: includes app/win32/x.h", P + "core/b.h: includes fetch/f.h"]),
]


class CheckLayersTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES
    GIT = True

    def command(self, root: Path) -> list[str]:
        return script("check-layers.py") + [str(root)]


if __name__ == "__main__":
    unittest.main()
