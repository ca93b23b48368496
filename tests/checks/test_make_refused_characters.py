#!/usr/bin/env python3
"""scripts/lib/make-refused-characters.py --check over a copy of the committed table with one fault
planted in each case: a range one short, a range left out, a range added, another version named."""
import unittest
from pathlib import Path

from checker_table import ROOT, Case, CheckerTable, Edit, script

T = "fetch/RefusedCharacters.h"
P = "refused characters: "
STALE = f"{P}{T} is not what scripts/lib/make-refused-characters.py makes from Unicode 14.0.0: run it"

CASES = [
    # The zero-width joiner (U+200D) is a format character: it must stay among the refused.
    Case("a range one short", [Edit(T, "{0x2000, 0x200F}", "{0x2000, 0x200C}")], [STALE]),
    Case("the ideographic space left out",
         [Edit(T, "    {0x3000, 0x3000},  // IDEOGRAPHIC SPACE\n", "")], [STALE]),
    Case("a letter added", [Edit(T, "{0x00AD, 0x00AD}", "{0x00AD, 0x00E9}")], [STALE]),
    Case("another version named", [Edit(T, "// The code points of Unicode 14.0.0",
                                        "// The code points of Unicode 15.0.0")],
         [f"{P}{T} was not made from Unicode 14.0.0, this Python's: '// The code points of Unicode "
          "15.0.0 whose general category is Cc, Cf, Zs, Zl, Zp.'"]),
    Case("no table", [Edit(T, None, None)],
         [f"{P}{T} is missing: run scripts/lib/make-refused-characters.py"]),
]


class MakeRefusedCharactersTest(CheckerTable, unittest.TestCase):
    # The committed table is the clean fixture: the unplanted run holds it to unicodedata.
    FILES = {T: (ROOT / T).read_text(encoding="utf-8")}
    CASES = CASES

    def command(self, root: Path) -> list[str]:
        return script("make-refused-characters.py") + ["--check", str(root)]


if __name__ == "__main__":
    unittest.main()
