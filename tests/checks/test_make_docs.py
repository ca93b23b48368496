#!/usr/bin/env python3
"""scripts/lib/make-docs.py over a small tree: it writes the settings' parts of the guides and the
sample, and the item rules' and the messages' parts of the user guide, from the lists, leaves the
rest of each file alone, and --check fails on a hand edit of a generated part and on a list
changed without a run."""
import json
import tempfile
import unittest
from pathlib import Path

from checker_table import run_checker, script

SETTINGS = "core/settings.json"
ITEM_RULES = "fetch/item-rules.json"
TEXTS = "core/texts.json"
GUIDE = "docs/user-guide.md"
DEPLOYMENT = "docs/deployment.md"
SAMPLE = "packaging/VornDocumentFetcher.ini"
HOW = "written by scripts/lib/make-docs.py from {}"

LIST = [
    {"field": "sHost", "switch": "HST ", "key": "Host", "property": "HOST",
     "missing": "Hostname not found ",
     "doc": {"value": "the host", "sample": "h.example", "comment": ["The host."]}},
    {"field": "sToken", "switch": "TOK ", "key": "Token", "property": "TOKEN",
     "missing": "Token not found ", "secret": True,
     "doc": {"value": "the token", "note": "hidden from the log", "sample": ""}},
    {"field": "sQuery", "switch": "QRY ", "missing": "Query not found ",
     "doc": {"value": "what to look for", "name": "the query"}},
    {"field": "sArchive", "switch": "ARC ", "doc": {"value": "the archive", "name": "the archive"}},
]


RULES = {"refused": [{"characters": "\\/", "why": "which leave the folder"},
                    {"characters": "&;", "why": "which cmd.exe acts on"}],
         "kept": "-_", "types": [{"why": "Programs", "types": ["exe", "bat"]},
                                 {"why": "Disk images, which mount", "types": ["iso"]}]}


TEXTS_LIST = {"status": {"Opening": "Opening..."}, "notices": {"Nothing": "Aucun!"},
              "failures": {"Port": " The port is bad. "},
              "guide": [{"message": "One or more lines such as {MissingLines}",
                         "meaning": "Add them."},
                        {"message": '"{Port}"', "meaning": 'Fix it; "{Nothing}" follows.'}]}


def part(name: str, body: str, source: str = SETTINGS) -> str:
    return f"<!-- {name}: {HOW.format(source)} -->\n{body}<!-- end of {name} -->\n"


# As the script writes them from LIST, with hand-written text around each part.
GUIDE_TEXT = ("# Guide\n\nHand-written.\n\n" + part("the switch table", """\
| Switch | Value | Required |
|---|---|---|
| `/HST` | the host | yes (or `Host` in the settings file) |
| `/TOK` | the token | yes (or `Token`) |
| `/QRY` | what to look for | yes, always |
| `/ARC` | the archive | no |
""") + "\n## Settings file\n\n" + part("the keys", """\
`VornDocumentFetcher.ini`, in the program's own folder, gives the values the command line leaves
out. The program only reads it. Section `[GENERAL]`, keys `Host` and `Token`. The query and the
archive come from the command line only.
""") + "\n" + part("the messages", """\
| Message | Meaning, and what to do |
|---|---|
| One or more lines such as "Hostname not found", "Token not found", "Query not found" | Add them. |
| "The port is bad." | Fix it; "Aucun!" follows. |
""", TEXTS) + """
## Items

""" + part("the refused characters", """\
- `\\` `/`, which leave the folder;
- `&` `;`, which cmd.exe acts on;
""", ITEM_RULES) + "- a blank.\n\n" + part("the kept characters", """\
Letters, marks, digits, punctuation and symbols of any script, `-` `_` among them, stay, so an
item `é41` still becomes `VORN_é41.png`, and `表` `VORN_表.png`.
""", ITEM_RULES) + "\nThe types:\n\n" + part("the skipped types", """\
- Programs: `.exe` `.bat`.
- Disk images, which mount: `.iso`.
""", ITEM_RULES))
DEPLOYMENT_TEXT = "# Deployment\n\n" + part("the property table", """\
| Property | Key | Note |
|---|---|---|
| `HOST` | `Host` | |
| `TOKEN` | `Token` | hidden from the log |
""") + "\nHand-written.\n"
SAMPLE_TEXT = """; The sample.
;
; The program only reads this file. Each value here is used only when the command line does not
; give it: /HST and /TOK on the command line win over Host and Token below. The query (/QRY) and
; the archive (/ARC) are given on the command line only.
;
; Hand-written.

[GENERAL]
; The host.
Host=h.example
Token=
"""
TREE = {SETTINGS: json.dumps({"settings": LIST}), ITEM_RULES: json.dumps(RULES),
        TEXTS: json.dumps(TEXTS_LIST),
        GUIDE: GUIDE_TEXT, DEPLOYMENT: DEPLOYMENT_TEXT, SAMPLE: SAMPLE_TEXT}


class MakeDocsTest(unittest.TestCase):
    def run_on(self, files: dict[str, str], *arguments: str) -> tuple[int, list[str], dict]:
        with tempfile.TemporaryDirectory(prefix="vorn_make_docs_") as folder:
            root = Path(folder)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            status, lines = run_checker(script("make-docs.py") + list(arguments) + [folder], root)
            after = {name: (root / name).read_text(encoding="utf-8") for name in files}
        return status, lines, after

    def test_the_tree_as_written_passes_and_is_left_as_it_is(self):
        self.assertEqual(self.run_on(TREE, "--check")[:2], (0, []))
        self.assertEqual(self.run_on(TREE)[2], TREE)

    def test_a_hand_edit_fails_the_check_and_a_run_writes_it_anew(self):
        edits = [
            (GUIDE, "| `/TOK` | the token | yes (or `Token`) |", "| `/TOK` | the token | no |"),
            (GUIDE, "keys `Host` and `Token`", "keys `Host`"),
            (GUIDE, '"Token not found", ', ""),
            (DEPLOYMENT, "| `TOKEN` | `Token` | hidden from the log |\n", ""),
            (SAMPLE, "Host=h.example", "Host=other.example"),
            (SAMPLE, "/HST and /TOK", "/HST"),
            (GUIDE, "- `&` `;`, which cmd.exe acts on;\n", ""),
            (GUIDE, "`-` `_` among them", "`-` `_` `;` among them"),
            (GUIDE, "`.exe` `.bat`", "`.exe`"),
        ]
        for path, old, new in edits:
            with self.subTest(f"{path}: {old}"):
                edited = dict(TREE, **{path: TREE[path].replace(old, new, 1)})
                self.assertNotEqual(edited, TREE)
                status, lines, _ = self.run_on(edited, "--check")
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1)
                self.assertIn(f"make-docs: {path} is not as scripts/lib/make-docs.py writes it",
                              lines[0])
                self.assertEqual(self.run_on(edited)[2], TREE)

    def test_hand_written_text_around_the_parts_stays(self):
        edited = dict(TREE, **{GUIDE: TREE[GUIDE].replace("Hand-written.", "Changed."),
                               DEPLOYMENT: TREE[DEPLOYMENT].replace("Hand-written.", "Changed."),
                               SAMPLE: TREE[SAMPLE].replace("Hand-written.", "Changed.")})
        self.assertEqual(self.run_on(edited, "--check")[:2], (0, []))

    def test_a_setting_added_to_the_list_alone_reaches_every_document(self):
        added = {"field": "sModule", "switch": "MDL ", "key": "Module", "property": "MODULE",
                 "missing": "Module not found ",
                 "doc": {"value": "the module", "sample": "VIEW", "comment": ["The module."]}}
        files = dict(TREE, **{SETTINGS: json.dumps({"settings": LIST[:2] + [added] + LIST[2:]})})
        status, lines, _ = self.run_on(files, "--check")
        self.assertEqual(status, 1)
        self.assertEqual(sorted(line.split()[1] for line in lines), sorted([GUIDE, DEPLOYMENT,
                                                                           SAMPLE]))
        after = self.run_on(files)[2]
        self.assertIn("| `/MDL` | the module | yes (or `Module`) |", after[GUIDE])
        self.assertIn("keys `Host`, `Token` and `Module`", after[GUIDE])
        self.assertIn('"Token not found", "Module not found", "Query not found"', after[GUIDE])
        self.assertIn("| `MODULE` | `Module` | |", after[DEPLOYMENT])
        self.assertTrue(after[SAMPLE].endswith("Token=\n; The module.\nModule=VIEW\n"))
        self.assertIn("/HST, /TOK and /MDL", after[SAMPLE])

    def test_a_rule_changed_in_the_list_alone_reaches_the_user_guide(self):
        rules = json.loads(json.dumps(RULES))
        rules["refused"][1]["characters"] += "="
        rules["types"][1]["types"].append("vhdx")
        rules["kept"] = "-"
        files = dict(TREE, **{ITEM_RULES: json.dumps(rules)})
        status, lines, _ = self.run_on(files, "--check")
        self.assertEqual((status, [line.split()[1] for line in lines]), (1, [GUIDE]))
        guide = self.run_on(files)[2][GUIDE]
        self.assertIn("- `&` `;` `=`, which cmd.exe acts on;\n", guide)
        self.assertIn("- Disk images, which mount: `.iso` `.vhdx`.\n", guide)
        self.assertIn("of any script, `-` among them", guide)

    def test_a_text_changed_in_the_list_alone_reaches_the_messages_table(self):
        texts = json.loads(json.dumps(TEXTS_LIST))
        texts["failures"]["Port"] = "The port is not a number."
        texts["guide"].append({"message": '"{Opening}"', "meaning": "Wait."})
        files = dict(TREE, **{TEXTS: json.dumps(texts)})
        status, lines, _ = self.run_on(files, "--check")
        self.assertEqual((status, [line.split()[1] for line in lines]), (1, [GUIDE]))
        guide = self.run_on(files)[2][GUIDE]
        self.assertIn('| "The port is not a number." | Fix it; "Aucun!" follows. |\n'
                      '| "Opening..." | Wait. |\n', guide)

    def test_a_row_naming_no_text_is_refused(self):
        texts = json.loads(json.dumps(TEXTS_LIST))
        texts["guide"][1]["meaning"] = "{Nothing} or {Gone} or {Lost}"
        status, lines, after = self.run_on(dict(TREE, **{TEXTS: json.dumps(texts)}))
        self.assertEqual((status, lines), (1, [f"make-docs: {TEXTS}: the guide names no text "
                                               "Gone, Lost"]))

    def test_a_document_without_its_markers_is_refused(self):
        for path, old in [(GUIDE, "<!-- end of the switch table -->\n"),
                          (DEPLOYMENT, "<!-- the property table: "),
                          (GUIDE, "<!-- end of the messages -->\n"),
                          (GUIDE, "<!-- end of the skipped types -->\n"),
                          (SAMPLE, "[GENERAL]\n")]:
            with self.subTest(f"{path}: {old}"):
                edited = dict(TREE, **{path: TREE[path].replace(old, "", 1)})
                for arguments in (["--check"], []):
                    status, lines, after = self.run_on(edited, *arguments)
                    self.assertEqual(status, 1)
                    self.assertTrue(lines and lines[0].startswith(f"make-docs: {path}: no "),
                                    lines)
                    self.assertEqual(after, edited)


if __name__ == "__main__":
    unittest.main()
