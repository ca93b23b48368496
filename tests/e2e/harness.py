"""Running one end-to-end case under Wine and checking what it did; running a table of them."""
from __future__ import annotations

import concurrent.futures
import dataclasses
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Union

from cases import (DATA, DOCUMENTS, HOST, ITEM_FILES, MODULE, PASSWORD, PASSWORD_MARK, PORT,
                   STATUS, USER, Case, fetcher_ini)

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from call_log import calls as log_calls, unescape  # noqa: E402


@dataclasses.dataclass
class Tools:
    exe: Path
    dll: Path
    variants: Path
    launcher: Path
    viewer: Path
    timeout_ms: int
    code_page: int = 1252  # the system code page the runs must have
    wine: tuple[str, ...] = ("wine",)  # how a Wine process is started


def win(path: Path) -> str:
    return "Z:" + str(path.absolute()).replace("/", "\\")


def tsv(rows: list[tuple[str, ...]]) -> bytes:
    return "".join("\t".join(row) + "\n" for row in rows).encode()


def snapshot(folder: Path, skip: set[str]) -> dict[str, tuple]:
    """Every file and folder outside the skipped top-level entries: bytes and time stamp."""
    seen = {}
    for path in sorted(folder.rglob("*")):
        relative = path.relative_to(folder)
        if relative.parts[0] in skip:
            continue
        if path.is_dir():
            seen[str(relative) + "/"] = ()
        else:
            stat = path.stat()
            seen[str(relative)] = (stat.st_size, stat.st_mtime_ns,
                                   hashlib.sha256(path.read_bytes()).hexdigest())
    return seen


def prepare(case: Case, folder: Path, tools: Tools) -> dict[str, str]:
    if folder.exists():
        shutil.rmtree(folder)
    (folder / "out" / "viewers").mkdir(parents=True)
    (folder / case.temp_name).mkdir()
    shutil.copy2(tools.exe, folder / "VornDocumentFetcher.exe")
    if case.library == "local":
        shutil.copy2(tools.dll, folder / "vorndmsclntlib.dll")
    elif case.library != "none":
        shutil.copy2(tools.variants / case.library / "vorndmsclntlib.dll", folder)
    viewer = folder / case.viewer_dir / "view.exe"
    viewer.parent.mkdir()
    shutil.copy2(tools.viewer, viewer)
    if case.batch_lines is not None:
        # What the archive sent reaches cmd.exe as %1: a command in it would run right here.
        viewer = viewer.with_name("v.cmd")
        viewer.write_bytes(b'@echo [%1] [%2]>"%VORN_E2E_VIEWER_DIR%\\batch.log"\r\n')
    (folder / case.cwd).mkdir(exist_ok=True)
    for where, what in case.plant:
        source = {"library": tools.dll, "viewer": tools.viewer}.get(what, tools.variants / what)
        (folder / where).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, folder / where)
    subs = {"pwd": PASSWORD, "prg": case.program or win(viewer),
            "temp": win(folder / case.temp_name)}

    archive = folder / "archives" / case.archive
    (archive / "files").mkdir(parents=True)
    (archive / "documents.tsv").write_bytes(tsv(DOCUMENTS))
    (archive / "data.tsv").write_bytes(tsv(DATA))
    for item, data in ITEM_FILES.items():
        (archive / "files" / f"{item}.bin").write_bytes(data)

    library_ini = {"ArchiveRoot": "archives", "Host": HOST, "Port": PORT, "UserName": USER,
                   "Password": PASSWORD, "Module": MODULE, "CallLog": r"out\calls.tsv",
                   "CallLogWindow": "1", **case.library_ini}
    (folder / "vorndmsclntlib.ini").write_bytes(
        ("[LOCALARCHIVE]\r\n" + "".join(f"{k}={v}\r\n" for k, v in library_ini.items())).encode())
    values = case.fetcher_ini if case.fetcher_ini is not None else fetcher_ini()
    settings = "[GENERAL]\r\n" + "".join(f"{k}={v.format(**subs)}\r\n" for k, v in values.items())
    (folder / "VornDocumentFetcher.ini").write_bytes(settings_file(case, tools, settings))
    (folder / "args.txt").write_bytes(case.args.format(**subs).encode())
    return subs


def settings_file(case: Case, tools: Tools, text: str) -> bytes:
    # "ansi": as the installer writes it, in the system code page.
    codec = f"cp{tools.code_page}" if case.settings_encoding == "ansi" else case.settings_encoding
    return text.encode(codec)


@dataclasses.dataclass
class Result:
    case: Case
    problems: list[str]
    seconds: float
    details: str


def parse_launcher(output: str) -> tuple[list[dict[str, str]], list[str]]:
    boxes, other = [], []
    for line in output.splitlines():
        if line == "BOX":
            boxes.append({})
        elif boxes and ": " in line and line.split(": ", 1)[0] in (
                "TITLE", "PROMPT", "BUTTONS", "ICON", "DEFAULT", "PRESSED") and \
                line.split(": ", 1)[0] not in boxes[-1]:
            key, value = line.split(": ", 1)
            boxes[-1][key] = unescape(value) if key == "PROMPT" else value
        else:
            other.append(line)
    return boxes, other


def expand_trace(trace: str) -> list[tuple[str, str, str]]:
    calls = []
    for line in filter(str.strip, trace.splitlines()):
        name, status, progress = line.split()
        name, _, count = name.partition("*")
        calls += [(name, STATUS[status], progress)] * int(count or 1)
    return calls


def side_by_side(want: list, got: list) -> str:
    lines = []
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "-"
        g = got[i] if i < len(got) else "-"
        lines.append(f"  {'  ' if w == g else '!='} expected {w}, got {g}")
    return "\n".join(lines)


def matches(expected: Union[str, re.Pattern], actual: str) -> bool:
    if isinstance(expected, re.Pattern):
        return expected.fullmatch(actual) is not None
    return expected == actual


def check_boxes(case: Case, boxes: list[dict[str, str]]) -> list[str]:
    problems = []
    for i, (want, got) in enumerate(zip(case.boxes, boxes), 1):
        shape = ({"BUTTONS": "YES NO", "ICON": "no", "DEFAULT": "YES", "PRESSED": case.answer}
                 if want.question else {"BUTTONS": "OK", "ICON": "yes", "PRESSED": "OK"})
        shape["TITLE"] = "VornArchive"
        for key, value in shape.items():
            # A box's own close may end it before it is pressed: Windows ends an OK box so, Wine
            # every box.
            if key == "PRESSED" and "--close-boxes" in case.launch and \
                    got.get(key) == "nothing (closed)":
                continue
            if got.get(key) != value:
                problems.append(f"box {i}: {key} is {got.get(key)!r}, expected {value!r}")
        if not matches(want.prompt, got.get("PROMPT", "")):
            problems.append(f"box {i}: prompt {got.get('PROMPT')!r}, expected {want.prompt!r}")
        for text in case.boxes_without:
            if text in got.get("PROMPT", ""):
                problems.append(f"box {i} shows {text!r}")
    if len(boxes) != len(case.boxes):
        problems.append(f"{len(boxes)} boxes, expected {len(case.boxes)}: "
                        f"{[b.get('PROMPT') for b in boxes]!r}")
    return problems


def take_short_temp(calls: list[list[str]], subs: dict[str, str]) -> list[str]:
    """The folder of the first download's path, which must be an ASCII form without spaces other
    than TEMP's own; it stands for {temp} from here on. The TEMP check then shows it names TEMP."""
    paths = [c[5 + 2] for c in calls if c[1] == "vorndmsGetDataFile" and len(c) > 7]
    if not paths:
        return ["no download path to take the short form of TEMP from"]
    folder = paths[0].rsplit("\\", 1)[0]
    problems = []
    if not folder.isascii() or folder == subs["temp"] or " " in folder:
        problems.append(f"the library was given {paths[0]!r}, not a short ASCII form of TEMP")
    subs["temp"] = folder
    return problems


def check_code_page(tools: Tools, other: list[str]) -> list[str]:
    """The launcher's system code page, which the program shares: a run meant for another code
    page never passes in 1252."""
    if f"CODE PAGE: {tools.code_page}" in other:
        return []
    return [f"the run's system code page is not {tools.code_page}: {other!r}"]


class WineDidNotStart(Exception):
    """Wine neither ended nor let the launcher say a word: the run never began."""


@dataclasses.dataclass
class Launched:
    output: str  # e2e_launch's report
    errors: str  # Wine's own words
    seconds: float
    ended: bool  # Wine ended within the time allowed


def search_path(case: Case, folder: Path) -> list[str]:
    """The launcher's --set for PATH when the case puts folders of its own on it."""
    if not case.path:
        return []
    system = [r"C:\windows\system32", r"C:\windows"]
    return ["--set", "PATH=" + ";".join([win(folder / p) for p in case.path] + system)]


def launch(case: Case, folder: Path, tools: Tools, subs: dict[str, str], attempt: int) -> Launched:
    """Runs the program through e2e_launch, which answers its boxes."""
    answers = []
    for box in case.boxes:
        answers += ["--answer", case.answer if box.question else "OK"]
    # A virtual desktop of its own: Wine then waits for no window manager when a window goes
    # away (two seconds each under a bare Xvfb), and the run's windows are apart from others.
    command = [*tools.wine, "explorer", f"/desktop=vorn-e2e-{folder.name[:3]}-{attempt}-{os.getpid()},800x600",
               str(tools.launcher), "--timeout-ms", str(tools.timeout_ms),
               "--set", f"TEMP={subs['temp']}", "--set", f"TMP={subs['temp']}",
               "--set", f"VORN_E2E_VIEWER_DIR={win(folder / 'out' / 'viewers')}",
               *search_path(case, folder),
               "--cwd", win(folder / case.cwd), *answers, *case.launch,
               win(folder / "VornDocumentFetcher.exe"), win(folder / "args.txt")]
    started = time.monotonic()
    ended = True
    try:
        ran = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=tools.timeout_ms / 1000 + 30)
        output = ran.stdout.decode("utf-8", "replace")
        errors = ran.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as expired:
        output = (expired.stdout or b"").decode("utf-8", "replace")
        # The launcher reports a hung program itself; silence means Wine never started it.
        if not output.strip() and not (folder / "out" / "calls.tsv").exists():
            raise WineDidNotStart() from expired
        errors = "wine did not end"
        ended = False
    seconds = time.monotonic() - started
    # Wine refusing to create the program's process at all (an internal error under load) is
    # not something the program did: nothing of it has run yet.
    if "e2e_launch: cannot start" in output and not (folder / "out" / "calls.tsv").exists():
        raise WineDidNotStart()
    return Launched(output, errors, seconds, ended)


def check_end(case: Case, other: list[str]) -> list[str]:
    """The end of the program and of whatever it started."""
    problems = []
    if f"EXIT: {case.exit_code}" not in other:
        problems.append(f"the program did not exit with {case.exit_code}: {other!r}")
    if "JOB: done" not in other:
        problems.append(f"processes of the run were left: {other!r}")
    if "--close-when-busy" in case.launch and "CLOSE: posted" not in other:
        problems.append("the window was never found busy at the status asked, so not closed")
    return problems


def check_calls(case: Case, calls: list[list[str]], subs: dict[str, str]) -> list[str]:
    """The library calls: no call after a crash, the trace, the arguments named in the case."""
    problems = []
    # A crashing call is logged as it comes in; no call may follow it.
    crashes = [c[1] for c in calls if len(c) > 2 and c[2] == "crash"]
    if crashes != ([case.crashed_in] if case.crashed_in else []) or (
            crashes and calls[-1][2] != "crash"):
        problems.append(f"calls after a crash, or the wrong crash: {[c[:3] for c in calls]!r}")
    if case.trace is not None:
        want = expand_trace(case.trace) if case.trace.strip() else []
        got = [(c[1].removeprefix("vorndms"), c[3], c[4]) for c in calls]
        if got != want:
            problems.append("library calls (function, status, progress) differ:\n" +
                            side_by_side(want, got))
    for fn, occurrence, index, value in case.call_args:
        made = [c[5:] for c in calls if c[1] == "vorndms" + fn]
        expected = value.format(**subs)
        actual = made[occurrence][index] if occurrence < len(made) and index < len(
            made[occurrence]) else None
        if actual != expected:
            problems.append(f"{fn} call {occurrence + 1} argument {index + 1}: {actual!r}, "
                            f"expected {expected!r}")
    return problems


def check_viewers(case: Case, folder: Path,
                  subs: dict[str, str]) -> tuple[list[str], list[list[str]]]:
    """The viewers' command lines and show flags; also the records read, for the leak check."""
    problems = []
    records = sorted((folder / "out" / "viewers").glob("*.txt"))
    viewers = [r.read_text("utf-8").split("\n", 1) for r in records]
    want_viewers = [f'"{subs["prg"]}" {v.format(**subs)}' for v in case.viewers]
    if [v[1] if len(v) > 1 else None for v in viewers] != want_viewers:
        problems.append(f"viewer command lines {[v[-1] for v in viewers]!r}, "
                        f"expected {want_viewers!r}")
    for v in viewers:
        if v[0] != "show=1 flags=1":
            problems.append(f"a viewer was started with {v[0]!r}, expected show=1 flags=1")
    return problems, viewers


def check_batch(case: Case, folder: Path, subs: dict[str, str]) -> list[str]:
    """What the batch-file viewer wrote: its %1 and %2, once per start."""
    if case.batch_lines is None:
        return []
    log = folder / "out" / "viewers" / "batch.log"
    got = log.read_text("utf-8", "replace").splitlines() if log.exists() else []
    want = [line.format(**subs) for line in case.batch_lines]
    return [] if got == want else [f"the batch viewer wrote {got!r}, expected {want!r}"]


def check_temp(case: Case, folder: Path) -> tuple[list[str], dict[str, bytes]]:
    """The files left in TEMP, by name and content; also the files, for the leak check."""
    temp = folder / case.temp_name
    left = {p.name: p.read_bytes() for p in temp.iterdir()}
    if left == case.files:
        return [], left
    return ([f"TEMP holds {sorted(left)}, expected {sorted(case.files)}"
             if sorted(left) != sorted(case.files) else "TEMP files differ in content"], left)


def check_untouched(before: dict[str, tuple], after: dict[str, tuple]) -> list[str]:
    """Nothing outside TEMP written, the two settings files least of all."""
    problems = []
    for name in ("VornDocumentFetcher.ini", "vorndmsclntlib.ini"):
        if before.get(name) != after.get(name):
            problems.append(f"{name} changed")
    changed = sorted(k for k in before.keys() | after.keys() if before.get(k) != after.get(k))
    if changed:
        problems.append(f"written outside TEMP: {changed}")
    return problems


def run_case(case: Case, folder: Path, tools: Tools, attempt: int = 1) -> Result:
    subs = prepare(case, folder, tools)
    skip = {case.temp_name, "out"}
    before = snapshot(folder, skip)
    ran = launch(case, folder, tools, subs, attempt)
    problems = [] if ran.ended else ["wine did not end"]
    boxes, other = parse_launcher(ran.output)
    problems += check_end(case, other)
    problems += check_code_page(tools, other)
    problems += check_boxes(case, boxes)

    log_path = folder / "out" / "calls.tsv"
    log_text = log_path.read_text("utf-8", "replace") if log_path.exists() else ""
    calls = log_calls(log_text.splitlines())
    if case.short_temp:
        problems += take_short_temp(calls, subs)
    problems += check_calls(case, calls, subs)
    viewer_problems, viewers = check_viewers(case, folder, subs)
    temp_problems, left = check_temp(case, folder)
    problems += viewer_problems + temp_problems + check_batch(case, folder, subs)
    problems += check_untouched(before, snapshot(folder, skip))

    seen = "\n".join([ran.output, ran.errors, log_text, *[v[-1] for v in viewers], *left])
    if PASSWORD_MARK in seen.lower():
        problems.append("the password shows in the run's output")

    details = f"--- e2e_launch\n{ran.output}{ran.errors}--- call log\n{log_text}"
    return Result(case, problems, ran.seconds, details)


def guarded_run(case: Case, folder: Path, tools: Tools) -> Result:
    # Under a loaded machine Wine now and then fails to start a run at all; such a run tells
    # nothing about the program, so it is tried again in a fresh folder.
    for attempt in (1, 2, 3):
        try:
            where = folder if attempt == 1 else folder.with_name(f"{folder.name}-again{attempt}")
            result = run_case(case, where, tools, attempt)
            if attempt > 1:
                result.details = "(run again: Wine did not start it the first time)\n" + \
                    result.details
            return result
        except WineDidNotStart:
            print(f"note {case.name}: Wine did not start the run (attempt {attempt})",
                  flush=True)
        except Exception as e:  # a broken run is one failure, not the end of the others
            return Result(case, [f"the runner failed: {e!r}"], 0.0, "")
    return Result(case, ["Wine did not start the run, three times"], 0.0, "")


def run_folders(cases: list[Case], work: Path) -> list[Path]:
    """Each case's folder, numbered by its place in the whole table: a case run alone (--only)
    gets the folder it has in the full run."""
    return [work / (f"{i:03d}-{re.sub(r'[^A-Za-z0-9]+', '-', c.name).strip('-')}" +
                    c.folder_suffix) for i, c in enumerate(cases, 1)]


def run_all(runs: list[tuple[Case, Path]], tools: Tools, jobs: int, title: str,
            verbose: bool) -> bool:
    started = time.monotonic()
    for _, folder in runs:
        folder.parent.mkdir(parents=True, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda cf: guarded_run(cf[0], cf[1], tools), runs))
    failed = [r for r in results if r.problems]
    for r in results:
        print(f"{'FAIL' if r.problems else 'ok  '} {r.case.name} ({r.seconds:.1f} s)")
    for r, (_, folder) in zip(results, runs):
        if verbose or r.problems:
            print(f"\n=== {'FAIL' if r.problems else 'ok'}: {r.case.name} (in {folder})")
            for p in r.problems:
                print(f"  {p}")
            print(r.details)
    total = time.monotonic() - started
    print(f"\n{title}: {len(results)} runs, {len(failed)} failed, {total:.0f} s")
    return not failed
