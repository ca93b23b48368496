"""Shared by the checkers' self-tests: a fixture tree written out, one fault planted in it, the
checker run over it, and the messages it gave compared with those it must give."""
from __future__ import annotations

import os
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CMAKE = os.environ.get("VORN_CMAKE", "cmake")


@dataclass
class Edit:
    """One change to a fixture file: OLD (which must occur exactly once) becomes NEW; OLD None
    writes the whole file anew, NEW None removes it."""
    path: str
    old: str | None
    new: str | None


@dataclass
class Case:
    name: str
    edits: list[Edit]
    messages: list[str] = field(default_factory=list)  # none: the checker passes


def planted(files: dict[str, str], edits: list[Edit]) -> dict[str, str]:
    files = dict(files)
    for edit in edits:
        if edit.old is None:
            if edit.new is None:
                del files[edit.path]
            else:
                files[edit.path] = edit.new
            continue
        text = files[edit.path]
        # A fixture that drifted from its cases must not turn a case into the clean input.
        if text.count(edit.old) != 1:
            raise AssertionError(f"{edit.path}: {edit.old!r} occurs {text.count(edit.old)} times")
        files[edit.path] = text.replace(edit.old, edit.new if edit.new is not None else "")
    return files


def write_tree(root: Path, files: dict[str, str], git: bool) -> None:
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    if git:
        subprocess.run(["git", "init", "-q", str(root)], check=True)
        subprocess.run(["git", "-C", str(root), "add", "-A"], check=True)


def run_checker(command: list[str], cwd: Path) -> tuple[int, list[str]]:
    """The exit code and the lines of the checker's error output."""
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120)
    return result.returncode, [line for line in result.stderr.splitlines() if line.strip()]


def script(name: str) -> list[str]:
    return [sys.executable, str(ROOT / "scripts" / "lib" / name)]


class CheckerTable:
    """Mixed into a unittest.TestCase, a checker's table: the clean fixture passes and each case
    gives exactly its messages.

    Subclasses set FILES (the clean fixture), CASES, GIT (whether the tree is a repository) and
    command(root), the checker's command line over the tree."""
    FILES: dict[str, str] = {}
    CASES: list[Case] = []
    GIT = False

    def command(self, root: Path) -> list[str]:
        raise NotImplementedError

    def messages(self, files: dict[str, str]) -> tuple[int, list[str]]:
        with tempfile.TemporaryDirectory(prefix="vorn_checks_") as folder:
            root = Path(folder)
            write_tree(root, files, self.GIT)
            return self.run_in(root)

    def run_in(self, root: Path) -> tuple[int, list[str]]:
        return run_checker(self.command(root), root)

    def test_clean_fixture_passes(self):
        status, lines = self.messages(self.FILES)
        self.assertEqual((status, lines), (0, []))

    def test_each_planted_fault_gives_its_messages(self):
        self.assertTrue(self.CASES)
        for case in self.CASES:
            with self.subTest(case.name):
                status, lines = self.messages(planted(self.FILES, case.edits))
                expected = 1 if case.messages else 0
                self.assertEqual((status, lines), (expected, case.messages))
