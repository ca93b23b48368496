#!/usr/bin/env python3
"""The configure-time checks of the lists kept as data (cmake/VornLists.cmake, VornSettings.cmake,
VornFunctions.cmake, VornItemRules.cmake, VornTexts.cmake), run with cmake -P through
cmake/scripts/read_lists.cmake over small data files with one fault planted in each case: an
entry the build could not use would drop out of the installer or the export checks, or be read
as something else, unseen. Also the headers made of the lists."""
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from checker_table import CMAKE, ROOT, Case, CheckerTable, Edit, write_tree

READ_LISTS = ROOT / "cmake" / "scripts" / "read_lists.cmake"
SETTINGS = "core/settings.json"
FUNCTIONS = "archive/functions.json"
ITEM_RULES = "fetch/item-rules.json"
TEXTS = "core/texts.json"
TEST_TEXTS = "tests/support/texts.json"
TEMPLATES = ["core/VornSettings.h.in", "archive/VornFunctions.h.in", "fetch/ItemRulesLists.h.in",
             "core/VornTexts.h.in", "tests/support/Texts.h.in"]

FILES = {
    SETTINGS: """{"comment": "The settings.", "settings": [
  {"field": "sHost", "switch": "HST ", "key": "Host", "property": "HOST",
   "missing": "Hostname not found "},
  {"field": "sPassword", "switch": "PWD ", "key": "Password", "property": "PASSWORD",
   "missing": "Password not found ", "secret": true},
  {"field": "sQuery", "switch": "QRY ", "missing": "Query not found "}
]}
""",
    FUNCTIONS: """{"comment": "The functions.", "prefix": "vorndms", "functions": [
  {"name": "Start", "parameters": []},
  {"name": "OpenDoc", "parameters": ["int lArchive", "text sDocumentId"], "reply": true},
  {"name": "Stop", "parameters": []}
]}
""",
    ITEM_RULES: """{"refused": [{"characters": "\\\\/:", "why": "leave"},
                {"characters": "\\"&;", "why": "split"}],
 "kept": "-_",
 "types": [{"why": "run", "types": ["exe", "bat"]}, {"why": "mount", "types": ["iso"]}]}
""",
    TEXTS: """{"comment": "The texts.",
  "status": {"OpeningConnection": "Opening connection..."},
  "notices": {"NothingFound": "Aucun document n'a été retrouvé!"},
  "failures": {"PortNotNumber": "The port number is not a valid number."}}
""",
    TEST_TEXTS: r"""{"comment": "The tests' copy.",
  "status": {"OC": "Opening connection..."},
  "notices": {"NothingFound": "Aucun document n'a \u00e9t\u00e9 retrouv\u00e9!"},
  "failures": {"Library": "The archive client library x.dll"},
  "missing": [{"Host": "Hostname not found "}, {"Query": "Query not found "}]}
""",
    **{name: (ROOT / name).read_text(encoding="utf-8") for name in TEMPLATES},
}


def settings(old: str, new: str) -> list[Edit]:
    return [Edit(SETTINGS, old, new)]


def functions(old: str, new: str) -> list[Edit]:
    return [Edit(FUNCTIONS, old, new)]


def item_rules(old: str, new: str) -> list[Edit]:
    return [Edit(ITEM_RULES, old, new)]


def texts(old: str, new: str, file: str = TEXTS) -> list[Edit]:
    return [Edit(file, old, new)]


S = SETTINGS + ": "
F = FUNCTIONS + ": "
I = ITEM_RULES + ": "
T = TEXTS + ": "
TT = TEST_TEXTS + ": "
CASES = [
    Case("a misspelt member", settings('"property": "PASSWORD"', '"proprety": "PASSWORD"'),
         [S + "settings[1]: proprety is none of field, switch, key, property, missing, secret, "
              "doc"]),
    Case("a secret given as a text", settings('"secret": true', '"secret": "true"'),
         [S + "settings[1]: secret is a STRING, not a BOOLEAN"]),
    Case("an entry without its switch", settings('"switch": "QRY ", ', ""),
         [S + "settings[2] has no switch"]),
    Case("an entry that is no object", settings('{"field": "sQuery"', '"sQuery", {"field": "x"'),
         [S + "settings[2] is not an object"]),
    Case("a list without entries", [Edit(SETTINGS, None, '{"settings": []}')],
         [S + "settings is empty"]),
    Case("no settings list", settings('"settings"', '"options"'),
         [S + "member 'settings' not found"]),
    Case("a private property", settings('"HOST"', '"Host"'),
         [S + "Host is not a public property (upper case)"]),
    Case("a property with a lower-case letter inside", settings('"PASSWORD"', '"PASSwORD"'),
         [S + "PASSwORD is not a public property (upper case)"]),
    Case("a property that sets no key",
         settings('"switch": "QRY ",', '"switch": "QRY ", "property": "QUERY",'),
         [S + "QUERY sets no settings-file key"]),
    Case("a property twice", settings('"PASSWORD"', '"HOST"'), [S + "property HOST twice"]),
    Case("a key twice", settings('"key": "Password"', '"key": "Host"'), [S + "key Host twice"]),
    Case("no export prefix", functions('"prefix": "vorndms", ', ""),
         [F + "member 'prefix' not found"]),
    Case("a function list without functions",
         [Edit(FUNCTIONS, None, '{"prefix": "v", "functions": []}')], [F + "functions is empty"]),
    Case("a misspelt member of a function", functions('"reply": true', '"replies": true'),
         [F + "functions[1]: replies is none of name, parameters, reply"]),
    Case("a parameter of no known kind", functions('"text sDocumentId"', '"char* sDocumentId"'),
         [F + 'functions[1]: the parameter "char* sDocumentId" is neither "text <name>" nor '
          '"int <name>"']),
    Case("a refused letter", item_rules('"&;"', '"&;a"'),
         [I + 'refused "a" is no ASCII punctuation']),
    Case("a refused blank", item_rules('"&;"', '"& ;"'),
         [I + 'refused " " is no ASCII punctuation']),
    Case("a kept character that is refused", item_rules('"-_"', '"-_;"'),
         [I + 'kept ";" is refused']),
    Case("a type in upper case", item_rules('"bat"', '"BAT"'),
         [I + 'type "BAT" is not lower case letters, digits and -']),
    Case("a type with its dot", item_rules('"iso"', '".iso"'),
         [I + 'type ".iso" is not lower case letters, digits and -']),
    Case("a type twice", item_rules('"iso"', '"exe"'), [I + "type exe twice"]),
    Case("a group without its words", item_rules('"why": "mount", ', ""),
         [I + "types[1] has no why"]),
    # A text's name becomes a C++ name; a number would be written as its JSON.
    Case("a text named with a blank", texts('"OpeningConnection"', '"Opening connection"'),
         [T + "status.Opening connection is not a text under a name of letters"]),
    Case("a text that is a number", texts('"The port number is not a valid number."', "42"),
         [T + "failures.PortNotNumber is not a text under a name of letters"]),
    Case("a group without texts", texts('{"NothingFound": "Aucun document n\'a été retrouvé!"}',
                                        "{}"),
         [T + "notices is empty"]),
    Case("a group misspelt", texts('"failures"', '"failure"'),
         [T + "failures is not an object of texts"]),
    Case("the tests' copy without its failures", texts('"failures"', '"failure"', TEST_TEXTS),
         [TT + "failures is not an object of texts"]),
    # The lines pass through CMake lists, which a ";" would split.
    Case("a missing line with a semicolon",
         texts('"Query not found "', '"Query; not found "', TEST_TEXTS),
         [TT + 'missing[1] is not a line without ";" under a name']),
    Case("no missing lines",
         texts('[{"Host": "Hostname not found "}, {"Query": "Query not found "}]', "[]",
               TEST_TEXTS),
         [TT + "missing is empty"]),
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
        return [CMAKE, f"-DROOT={root}", *extra, "-P", str(READ_LISTS)]

    def run_in(self, root: Path) -> tuple[int, list[str]]:
        status, lines = super().run_in(root)
        return status, cmake_errors(root, lines) if lines else []

    def test_each_name_left_out_is_a_function(self):
        for name, without, messages in WITHOUT_CASES:
            with self.subTest(name):
                self.without = without
                status, lines = self.messages(FILES)
                self.assertEqual((status, lines), (1 if messages else 0, messages))

    def test_the_headers_carry_every_entry_and_any_text(self):
        # A text may hold what the old one-line readers could not: ", ", "|", quotes, backslashes.
        files = dict(FILES)
        files[SETTINGS] = files[SETTINGS].replace('"Query not found "',
                                                  r'"Query, \"q\" | C:\\x not found "')
        with tempfile.TemporaryDirectory(prefix="vorn_checks_") as folder:
            root = Path(folder)
            write_tree(root, files, git=False)
            subprocess.run([CMAKE, f"-DROOT={root}", f"-DOUT={root}/out", "-P",
                            str(READ_LISTS)], check=True, capture_output=True)
            made = {name: (root / "out" / name).read_text(encoding="utf-8")
                    for name in ("VornSettings.h", "VornFunctions.h", "ItemRulesLists.h",
                                 "VornTexts.h", "Texts.h")}
        self.assertIn(" \\\n".join([
            "#define VORN_SETTINGS(X)",
            '    X(sHost, "HST ", "Host", "HOST", "Hostname not found ", false)',
            '    X(sPassword, "PWD ", "Password", "PASSWORD", "Password not found ", true)',
            r'    X(sQuery, "QRY ", nullptr, nullptr, "Query, \"q\" | C:\\x not found ", false)',
        ]) + "\n// NOLINTEND", made["VornSettings.h"])
        self.assertIn("#define VORN_EXPORT(name) vorndms##name\n", made["VornFunctions.h"])
        self.assertIn(" \\\n".join([
            "#define VORN_FUNCTIONS(X)",
            "    X(Start, std::int32_t, ())",
            "    X(OpenDoc, std::int32_t, (std::int32_t lArchive, char* sDocumentId, char* pReply, "
            "std::int32_t lReplyLength))",
            "    X(Stop, std::int32_t, ())",
        ]) + "\n// NOLINTEND", made["VornFunctions.h"])
        # Every group's characters in one raw literal, a quote and a backslash among them.
        self.assertIn('kRefusedAscii = R"vorn(\\/:"&;)vorn";', made["ItemRulesLists.h"])
        self.assertIn('({\n    "exe", "bat",\n    "iso",\n});', made["ItemRulesLists.h"])
        # The texts byte for byte, the \u escapes of the tests' copy as UTF-8 like the letters.
        self.assertIn('inline constexpr const char* kOpeningConnection = "Opening connection...";\n'
                      'inline constexpr const char* kNothingFound = '
                      '"Aucun document n\'a été retrouvé!";\n', made["VornTexts.h"])
        self.assertIn('inline const std::string kNothingFound = '
                      '"Aucun document n\'a été retrouvé!";\n'
                      'inline const std::string kLibrary = "The archive client library x.dll";\n'
                      'inline const std::string kMissingHost = "Hostname not found \\r\\n";\n'
                      'inline const std::string kMissingQuery = "Query not found \\r\\n";\n',
                      made["Texts.h"])
        self.assertIn('kAllMissing = "Hostname not found \\r\\nQuery not found \\r\\n";',
                      made["Texts.h"])

    def test_a_text_reaches_its_header_exactly(self):
        # Quotes, a backslash, line breaks and a semicolon, as a C string literal.
        files = dict(FILES)
        files[TEXTS] = files[TEXTS].replace('"Opening connection..."',
                                            r'"Say \"x\"; C:\\t\r\n"')
        with tempfile.TemporaryDirectory(prefix="vorn_checks_") as folder:
            root = Path(folder)
            write_tree(root, files, git=False)
            subprocess.run([CMAKE, f"-DROOT={root}", "-P", str(READ_LISTS)],
                           check=True, capture_output=True)
            made = (root / "out" / "VornTexts.h").read_text(encoding="utf-8")
        self.assertIn(r'kOpeningConnection = "Say \"x\"; C:\\t\r\n";', made)


if __name__ == "__main__":
    unittest.main()
