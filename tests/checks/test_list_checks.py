#!/usr/bin/env python3
"""The configure-time checks of the X-macro lists (cmake/VornLists.cmake, VornSettings.cmake,
VornFunctions.cmake), run with cmake -P over small headers with one fault planted in each case:
an entry the build could not read would drop out of the installer or the export checks unseen."""
import re
import unittest
from pathlib import Path

from checker_table import CMAKE, Case, CheckerTable, Edit

HERE = Path(__file__).resolve().parent
SETTINGS = "core/VornSettings.h"
FUNCTIONS = "archive/VornFunctions.h"

FILES = {
    SETTINGS: """// The settings.
#define VORN_SETTINGS(X) \\
    X(sHost, "HST ", "Host", "HOST", "Hostname not found ", false) \\
    X(sPassword, "PWD ", "Password", "PASSWORD", "Password not found ", true) \\
    X(sQuery, "QRY ", nullptr, nullptr, "Query not found ", false)
""",
    FUNCTIONS: """// The functions.
#define VORN_EXPORT(name) vorndms##name
#define VORN_FUNCTIONS(X) \\
    X(Start, std::int32_t, ()) \\
    X(GetNextLine2, std::int32_t, \\
      (char* pReply, std::int32_t lReplyLength)) \\
    X(Stop, std::int32_t, ())
""",
}


def settings(old: str, new: str) -> list[Edit]:
    return [Edit(SETTINGS, old, new)]


HOST = 'X(sHost, "HST ", "Host", "HOST", "Hostname not found ", false)'
CASES = [
    Case("an entry the pattern cannot read", settings('"Password not found ", true',
                                                      '"Password not found ", yes'),
         [SETTINGS + ": 3 entries in VORN_SETTINGS(X), 2 readable"]),
    Case("an entry with a switch in lower case", settings('"QRY "', '"qry "'),
         [SETTINGS + ": 3 entries in VORN_SETTINGS(X), 2 readable"]),
    Case("a list without entries", [Edit(SETTINGS, None, "#define VORN_SETTINGS(X)\n")],
         [SETTINGS + ": 0 entries in VORN_SETTINGS(X), 0 readable"]),
    Case("a text holding \", \"", settings('"Hostname not found "', '"Hostname, not found "'),
         [SETTINGS + ": cannot read the entry sHost|HST |Host|HOST|Hostname|not found |false"]),
    Case("a private property", settings('"HOST"', '"Host"'),
         [SETTINGS + ": Host is not a public property (upper case)"]),
    Case("a property with a lower-case letter inside", settings('"PASSWORD"', '"PASSwORD"'),
         [SETTINGS + ": PASSwORD is not a public property (upper case)"]),
    Case("a property that sets no key",
         settings('"QRY ", nullptr, nullptr', '"QRY ", nullptr, "QUERY"'),
         [SETTINGS + ": QUERY sets no settings-file key"]),
    Case("a property twice", settings('"PASSWORD"', '"HOST"'),
         [SETTINGS + ": property HOST twice"]),
    Case("a key twice", settings('"Password", "PASSWORD"', '"Host", "PASSWORD"'),
         [SETTINGS + ": settings-file key Host twice"]),
    Case("no settings list", settings("VORN_SETTINGS(X)", "VORN_OPTIONS(X)"),
         ["<root>/" + SETTINGS + ": no VORN_SETTINGS(X) definition"]),
    Case("no function list", [Edit(FUNCTIONS, "VORN_FUNCTIONS(X)", "VORN_CALLS(X)")],
         ["<root>/" + FUNCTIONS + ": no VORN_FUNCTIONS(X) definition"]),
    Case("no export prefix", [Edit(FUNCTIONS, "VORN_EXPORT(name) vorndms##name",
                                   "VORN_EXPORT(name) name")],
         [FUNCTIONS + ": no VORN_EXPORT(name) definition"]),
    Case("a function list without functions", [Edit(FUNCTIONS, None,
                                                    "#define VORN_EXPORT(name) v##name\n"
                                                    "#define VORN_FUNCTIONS(X)\n")],
         [FUNCTIONS + ": VORN_FUNCTIONS(X) lists no function"]),
    Case("a function the pattern cannot read", [Edit(FUNCTIONS, "X(Stop,", "X( Stop,")],
         [FUNCTIONS + ": 3 entries in VORN_FUNCTIONS(X), 2 readable"]),
]

# The functions left out of a DLL are named by their exports.
WITHOUT_CASES = [
    ("an export's name", "vorndmsStop", []),
    ("a misspelt name", "vorndmsStpo", ["vorndmsStpo is not one of the library's functions"]),
    ("a name without the prefix", "Stop", ["Stop is not one of the library's functions"]),
]


def cmake_errors(root: Path, lines: list[str]) -> list[str]:
    """The messages of CMake's error reports, each on one line, the tree's path as <root>."""
    text = "\n".join(lines).replace(str(root), "<root>")
    found = re.findall(r"CMake Error at [^\n]*\(message\):\n(.*?)(?:\nCall Stack|\Z)", text, re.S)
    return [" ".join(message.split()) for message in found]


class ListChecksTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES
    without: str | None = None

    def command(self, root: Path) -> list[str]:
        extra = [f"-DWITHOUT={self.without}"] if self.without is not None else []
        return [CMAKE, f"-DROOT={root}", *extra, "-P", str(HERE / "read_lists.cmake")]

    def run_in(self, root: Path) -> tuple[int, list[str]]:
        status, lines = super().run_in(root)
        return status, cmake_errors(root, lines) if lines else []

    def test_each_name_left_out_is_a_function(self):
        for name, without, messages in WITHOUT_CASES:
            with self.subTest(name):
                self.without = without
                status, lines = self.messages(FILES)
                self.assertEqual((status, lines), (1 if messages else 0, messages))


if __name__ == "__main__":
    unittest.main()
