"""Reads what the local archive library and the test helpers write: escaped fields, call logs.

The library's call log (docs/local-archive.md) and the prompts that msgbox_answer and
e2e_launch report keep each value on one line by the same escapes: \\, \t, \r and \n.
"""

import re
from pathlib import Path

ESCAPES = {"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}


def unescape(text: str) -> str:
    r"""The escapes undone in one pass, so that "\\n" stays a backslash and an n."""
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m[1], m[0]), text)


def complete_lines(path) -> list[str]:
    """The file's whole lines: a line still being written (no LF yet) is left out."""
    try:
        return Path(path).read_bytes().decode("utf-8", "replace").split("\n")[:-1]
    except FileNotFoundError:
        return []


def calls(lines: list[str]) -> list[list[str]]:
    """Call log lines, each as its fields with the escapes undone."""
    return [[unescape(field) for field in line.split("\t")] for line in lines]
