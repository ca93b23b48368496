#!/usr/bin/env python3
"""Checks that the user guide lists the same runnable file types as the code.

The types of file that are never downloaded are listed once, in fetch/ItemRules.h
(kRunnableExtensions, between the markers runnable-types-begin and runnable-types-end, in groups
under line comments); the user guide's section "Items that are not downloaded" names them by hand,
each as `.type`. This check fails when either names a type the other does not, when either names
one twice, or when the header's list cannot be read.
"""
import pathlib
import re
import sys

HEADER = "fetch/ItemRules.h"
USER_GUIDE = "docs/user-guide.md"
SECTION = "Items that are not downloaded"


def code_types(root: pathlib.Path) -> list[str]:
    text = (root / HEADER).read_text(encoding="utf-8")
    found = re.search(r"// runnable-types-begin\n(.*?)// runnable-types-end", text, re.S)
    if not found:
        raise SystemExit(f"runnable types: {HEADER} has no runnable-types-begin/-end markers")
    # Line comments between the groups say why; a type in one is not on the list.
    body = re.sub(r"//[^\n]*", "", found.group(1))
    types = re.findall(r'"([^"]*)"', body)
    # Anything but quoted names, commas and blanks between the markers would drop out unseen.
    rest = re.sub(r'"[^"]*"|,|\s', "", body)
    if not types or rest:
        raise SystemExit(f"runnable types: {HEADER}: cannot read the list ({rest[:40]!r} left)")
    return types


def guide_types(root: pathlib.Path) -> list[str]:
    text = (root / USER_GUIDE).read_text(encoding="utf-8")
    found = re.search(rf"^## {re.escape(SECTION)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not found:
        raise SystemExit(f"runnable types: {USER_GUIDE} has no section \"{SECTION}\"")
    # The list is the types in backticks; `VORN_5.exe.` and the like name files, not types.
    return re.findall(r"`\.([A-Za-z0-9-]+)`", found.group(1))


def twice(names: list[str]) -> list[str]:
    return sorted({n for n in names if names.count(n) > 1})


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    code, guide = code_types(root), guide_types(root)
    problems = []
    for name in sorted(set(code) - set(guide)):
        problems.append(f"{USER_GUIDE} does not list .{name}, which {HEADER} skips")
    for name in sorted(set(guide) - set(code)):
        problems.append(f"{USER_GUIDE} lists .{name}, which {HEADER} does not skip")
    for name in twice(code):
        problems.append(f"{HEADER} lists .{name} twice")
    for name in twice(guide):
        problems.append(f"{USER_GUIDE} lists .{name} twice")
    for name in code:
        if name != name.lower():
            problems.append(f"{HEADER}: .{name} is not in lower case")
    for problem in problems:
        print(f"runnable types: {problem}", file=sys.stderr)
    if not problems:
        print(f"runnable types: the user guide lists the {len(code)} types of the code")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
