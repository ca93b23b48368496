#!/usr/bin/env python3
"""Checks that the documents and the sample settings file name every setting of the list.

The launch settings are listed once, in core/settings.json; the code, the build and the
installer derive from it (cmake/VornSettings.cmake checks it at every configure), but the user
guide, the deployment guide and the sample settings file are written by hand. A key added to
the list and left out of them would pass every other check, so this one fails when:
- the user guide's switch table has no row for a switch, the row of a keyed setting does not
  name its key, a row's Required column says otherwise than the list (a setting with a missing
  line is required), or a row names a switch the list does not have;
- the user guide's "Settings file" section does not name a key;
- the user guide's messages table does not quote a missing-settings line;
- the deployment guide's property table has no row "property | key" for a setting the installer
  may set, a secret one's row does not say it is hidden, or a row names a property the list does
  not have;
- the sample settings file has no line "key=" in its [GENERAL] section, or one for a key the list
  does not have.
"""
import json
import pathlib
import re
import sys

SETTINGS = "core/settings.json"
USER_GUIDE = "docs/user-guide.md"
DEPLOYMENT = "docs/deployment.md"
SAMPLE = "packaging/VornDocumentFetcher.ini"


def read_settings(root: pathlib.Path) -> list[dict]:
    """The list's entries, in its order; key, property and missing None where left out."""
    listed = json.loads((root / SETTINGS).read_text(encoding="utf-8"))["settings"]
    return [{"switch": s["switch"].strip(), "key": s.get("key"), "property": s.get("property"),
             "missing": s.get("missing"), "secret": s.get("secret", False)} for s in listed]


def section(text: str, heading: str) -> str:
    """The text under a "## heading", up to the next heading of that level."""
    found = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    return found.group(1) if found else ""


def table_rows(text: str, header: str) -> list[list[str]]:
    """The body rows of the table whose header row begins with `header`, split into cells."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(header):
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    return []


def check_user_guide(root: pathlib.Path, settings: list[dict]) -> list[str]:
    text = (root / USER_GUIDE).read_text(encoding="utf-8")
    problems = []
    rows = {row[0].strip("`"): row for row in table_rows(text, "| Switch |")}
    if not rows:
        problems.append(f"{USER_GUIDE}: no switch table (| Switch | ...)")
    switches = {"/" + s["switch"] for s in settings}
    for name in sorted(set(rows) - switches):
        problems.append(f"{USER_GUIDE}: the switch table has {name}, which is no setting")
    file_section = section(text, "Settings file")
    messages = "\n".join(line for line in text.splitlines() if line.startswith("|"))
    for s in settings:
        row = rows.get("/" + s["switch"])
        if row is None:
            problems.append(f"{USER_GUIDE}: the switch table has no row for /{s['switch']}")
        else:
            if s["key"] and f"`{s['key']}`" not in " | ".join(row):
                problems.append(f"{USER_GUIDE}: the row of /{s['switch']} does not name "
                                f"`{s['key']}`")
            required = "yes" if s["missing"] else "no"
            if len(row) < 3 or not row[2].startswith(required):
                problems.append(f"{USER_GUIDE}: the row of /{s['switch']} does not say "
                                f"\"{required}\" in its Required column")
        if s["key"] and f"`{s['key']}`" not in file_section:
            problems.append(f"{USER_GUIDE}: the Settings file section does not name `{s['key']}`")
        if s["missing"] and f'"{s["missing"].strip()}"' not in messages:
            problems.append(f"{USER_GUIDE}: no table quotes the message \"{s['missing'].strip()}\"")
    return problems


def check_deployment(root: pathlib.Path, settings: list[dict]) -> list[str]:
    text = (root / DEPLOYMENT).read_text(encoding="utf-8")
    problems = []
    rows = {row[0].strip("`"): row for row in table_rows(text, "| Property | Key |")}
    if not rows:
        problems.append(f"{DEPLOYMENT}: no property table (| Property | Key | ...)")
    installable = [s for s in settings if s["property"]]
    for name in sorted(set(rows) - {s["property"] for s in installable}):
        problems.append(f"{DEPLOYMENT}: the property table has {name}, which sets no setting")
    for s in installable:
        row = rows.get(s["property"])
        if row is None:
            problems.append(f"{DEPLOYMENT}: the property table has no row for {s['property']}")
            continue
        if len(row) < 2 or row[1] != f"`{s['key']}`":
            problems.append(f"{DEPLOYMENT}: the row of {s['property']} does not give the key "
                            f"`{s['key']}`")
        if s["secret"] and "hidden" not in " ".join(row[2:]):
            problems.append(f"{DEPLOYMENT}: the row of {s['property']} does not say it is hidden "
                            "from the log")
    return problems


def check_sample(root: pathlib.Path, settings: list[dict]) -> list[str]:
    keys, current = [], None
    for line in (root / SAMPLE).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line.startswith("["):
            current = line
        elif current == "[GENERAL]" and "=" in line and not line.startswith(";"):
            keys.append(line.split("=", 1)[0].strip())
    problems = []
    listed = [s["key"] for s in settings if s["key"]]
    for key in listed:
        if key not in keys:
            problems.append(f"{SAMPLE}: [GENERAL] has no line {key}=")
    for key in sorted(set(keys) - set(listed)):
        problems.append(f"{SAMPLE}: [GENERAL] has {key}=, which is no setting's key")
    return problems


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    settings = read_settings(root)
    problems = (check_user_guide(root, settings) + check_deployment(root, settings)
                + check_sample(root, settings))
    for problem in problems:
        print(f"settings: {problem}", file=sys.stderr)
    if not problems:
        print(f"settings: all {len(settings)} settings in the guides and the sample file")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
