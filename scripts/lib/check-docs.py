#!/usr/bin/env python3
"""Checks that the documents name what is there: paths, presets and the architecture's folders.

  - Every repository path a document names (in backticks, in a code block or as a link) exists:
    a word counts as a path when its first part is a top-level entry of the repository
    (`core/...`, `scripts/...`), so prose and build outputs (`build/...`) are left alone; `<x>`
    and `*` stand for any name. Links are read from the document's own folder.
  - Every CMake preset a document names (`--preset X`, "the `X` preset") exists, of the kind the
    command needs (`cmake --build --preset`: a build preset, `ctest --preset`: a test preset).
  - Every folder of the repository down to the second level appears in the folders table of
    docs/architecture.md: by its path, by a pattern (`*/win32/`), or by its name in the row of
    the folder above it.

Usage: check-docs.py [ROOT]   (default: the checkout this file is in)
"""
from __future__ import annotations

import fnmatch
import json
import posixpath
import re
import subprocess
import sys
from pathlib import Path

ARCHITECTURE = "docs/architecture.md"
FENCE = re.compile(r"^\s*```")
CODE_SPAN = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
# What may surround a path in a sentence or a command line.
SURROUNDING = "\"'()[]{},;:.!?"


def tracked(root: Path) -> list[str]:
    return subprocess.run(["git", "-C", str(root), "ls-files"], check=True, capture_output=True,
                          text=True).stdout.splitlines()


class Repository:
    def __init__(self, files: list[str]):
        self.files = set(files)
        self.folders = {str(p) for f in files for p in Path(f).parents if str(p) != "."}
        self.top = {f.split("/", 1)[0] for f in files}

    def is_path(self, word: str) -> bool:
        return "/" in word and word.split("/", 1)[0] in self.top

    def exists(self, path: str) -> bool:
        folder = path.endswith("/")
        path = path.rstrip("/")
        pattern = re.sub(r"<[^<>/]*>", "*", path)
        if pattern != path or "*" in path:
            names = self.folders if folder else self.files | self.folders
            return any(fnmatch.fnmatchcase(n, pattern) for n in names)
        return path in self.folders if folder else path in self.files or path in self.folders


def doc_texts(text: str) -> tuple[list[tuple[int, str]], list[tuple[int, str]]]:
    """The code (spans, and lines of fenced or indented blocks) and the prose, by line number."""
    code, prose = [], []
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
        elif fenced or line.startswith("    ") and not line.lstrip().startswith(("-", "|")):
            code.append((number, line))
        else:
            code += [(number, span) for span in CODE_SPAN.findall(line)]
            prose.append((number, line))
    return code, prose


def path_words(code: str) -> list[str]:
    words = []
    for word in code.split():
        word = word.strip(SURROUNDING)
        word = re.sub(r":\d+$", "", word)  # file:line
        if word:
            words.append(word)
    return words


def check_paths(doc: str, text: str, repo: Repository) -> list[str]:
    problems = []
    code, prose = doc_texts(text)
    for number, snippet in code:
        for word in path_words(snippet):
            if repo.is_path(word) and not repo.exists(word):
                problems.append(f"{doc}:{number}: `{word}` does not exist")
    for number, line in prose:
        for target in LINK.findall(line):
            target = target.split("#", 1)[0]
            if not target or re.match(r"^[a-z]+:", target):
                continue
            path = posixpath.normpath(posixpath.join(posixpath.dirname(doc), target))
            if not repo.exists(path + ("/" if target.endswith("/") else "")):
                problems.append(f"{doc}:{number}: link to {target} leads nowhere")
    return problems


def presets(root: Path) -> dict[str, set[str]]:
    data = json.loads((root / "CMakePresets.json").read_text("utf-8"))
    return {kind: {p["name"] for p in data.get(f"{kind}Presets", [])}
            for kind in ("configure", "build", "test")}


def check_presets(doc: str, text: str, known: dict[str, set[str]]) -> list[str]:
    problems = []
    code, prose = doc_texts(text)
    named = []
    for number, snippet in code:
        for command in re.finditer(r"(\S+)((?:\s+--?[\w-]+)*?)\s+--preset[\s=]+([\w*-]+)", snippet):
            program, flags, name = command.groups()
            kind = ("test" if program.endswith("ctest") else
                    "build" if "--build" in flags else "configure")
            named.append((number, name, kind))
    for number, line in prose:
        # "the `a` preset", "the `a` and `b` presets", "the `a`, `b` and `c` presets"
        for listing in re.finditer(r"((?:`[\w*-]+`(?:,\s*|\s+and\s+|\s+or\s+))*`[\w*-]+`)"
                                   r"\s+presets?\b", line):
            named += [(number, name, "configure") for name in CODE_SPAN.findall(listing[1])]
    for number, name, kind in named:
        if not any(fnmatch.fnmatchcase(p, name) for p in known[kind]):
            problems.append(f"{doc}:{number}: there is no {kind} preset `{name}`")
    return problems


def folders_table(text: str) -> list[tuple[list[str], list[str]]]:
    """The folders table's rows: the folders of the first cell, the code spans of the row."""
    section = text.split("\n## Folders\n", 1)
    if len(section) < 2:
        return []
    rows = []
    for line in section[1].split("\n## ", 1)[0].splitlines():
        cells = line.split("|")
        if line.startswith("|") and len(cells) > 2 and not set(cells[1].strip()) <= set("-"):
            rows.append(([f.rstrip("/") for f in CODE_SPAN.findall(cells[1])],
                         [s.rstrip("/") for s in CODE_SPAN.findall(line)]))
    return rows


def check_folders(text: str, repo: Repository) -> list[str]:
    rows = folders_table(text)
    if not rows:
        return [f"{ARCHITECTURE}: no folders table (a '## Folders' section with a table)"]
    problems = []
    for folder in sorted(f for f in repo.folders if f.count("/") <= 1 and not f.startswith(".")):
        parent, _, name = folder.rpartition("/")
        shown = any(fnmatch.fnmatchcase(folder, span) for _, spans in rows for span in spans)
        shown = shown or any(parent in heads and name in spans for heads, spans in rows)
        if not shown:
            problems.append(f"{ARCHITECTURE}: the folders table does not name {folder}/")
    return problems


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    files = tracked(root)
    repo = Repository(files)
    known = presets(root)
    docs = [f for f in files if f == "README.md" or re.fullmatch(r"docs/[^/]+\.md", f)]
    problems = []
    for doc in docs:
        text = (root / doc).read_text("utf-8")
        problems += check_paths(doc, text, repo) + check_presets(doc, text, known)
    problems += check_folders((root / ARCHITECTURE).read_text("utf-8"), repo)
    for problem in problems:
        print(f"docs: {problem}", file=sys.stderr)
    if not problems:
        print(f"docs: every path, preset and folder that {len(docs)} documents name is there")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
