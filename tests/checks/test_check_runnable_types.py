#!/usr/bin/env python3
"""scripts/lib/check-runnable-types.py over a small header and user guide: a type on one side
only (a commented-out one included), a type twice, an upper-case type in the code, a list or a section it cannot find."""
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script

H = "fetch/ItemRules.h"
G = "docs/user-guide.md"

FILES = {
    H: ("// The item rules.\n"
        "inline constexpr std::array kRunnableExtensions{\n"
        "    // runnable-types-begin\n"
        "    // Programs.\n"
        '    "bat", "cmd", "exe",\n'
        '    "msh1xml",\n'
        "    // runnable-types-end\n"
        "};\n"),
    G: ("# User guide\n\n"
        "## Items that are not downloaded\n\n"
        "A file `VORN_5.exe.` is taken for a program. The types:\n"
        "`.bat` `.cmd` `.exe` `.msh1xml`.\n\n"
        "## Closing the window\n\n"
        "`.lnk` here belongs to no list.\n"),
}

P = "runnable types: "


CASES = [
    Case("a type the guide leaves out", [Edit(G, "`.cmd` ", "")],
         [f"{P}{G} does not list .cmd, which {H} skips"]),
    Case("a type the code leaves out", [Edit(H, '"cmd", ', "")],
         [f"{P}{G} lists .cmd, which {H} does not skip"]),
    Case("a type in another section of the guide does not count",
         [Edit(G, "`.msh1xml`.", "."), Edit(G, "`.lnk` here", "`.msh1xml` here")],
         [f"{P}{G} does not list .msh1xml, which {H} skips"]),
    Case("a type in a comment of the code is not on its list",
         [Edit(H, '"cmd", "exe",', '"exe", // "cmd",')],
         [f"{P}{G} lists .cmd, which {H} does not skip"]),
    Case("a type twice in the code", [Edit(H, '"exe",', '"exe", "exe",')],
         [f"{P}{H} lists .exe twice"]),
    Case("a type twice in the guide", [Edit(G, "`.exe` ", "`.exe` `.exe` ")],
         [f"{P}{G} lists .exe twice"]),
    Case("an upper-case type in the code",
         [Edit(H, '"exe"', '"EXE"'), Edit(G, "`.exe`", "`.EXE`")],
         [f"{P}{H}: .EXE is not in lower case"]),
    Case("an entry the list reader cannot take",
         [Edit(H, '"msh1xml",', 'kMore,')],
         [f"{P}{H}: cannot read the list ('kMore' left)"]),
    Case("no markers", [Edit(H, "    // runnable-types-end\n", "")],
         [f"{P}{H} has no runnable-types-begin/-end markers"]),
    Case("no section", [Edit(G, "## Items that are not downloaded", "## Skipped items")],
         [f"{P}{G} has no section \"Items that are not downloaded\""]),
]


class CheckRunnableTypesTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES

    def command(self, root: Path) -> list[str]:
        return script("check-runnable-types.py") + [str(root)]


if __name__ == "__main__":
    unittest.main()
