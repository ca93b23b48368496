#!/usr/bin/env python3
"""Helpers of scripts/demo.sh: holding the fetcher mid-run, and the report of what happened.

  demo-tools.py hold CALL_LOG PID FUNCTION SECONDS
      Waits until the local library's call log shows a call of FUNCTION, then stops process
      PID (SIGSTOP) and prints the last logged call: "<number> <function> | <status> | <pos>".
      The caller takes its picture and sends SIGCONT. Exit 1 when no such call came in time.

  demo-tools.py report DEMO_DIR
      Prints the message boxes, the library calls with the status window at each, the files
      in TEMP and the viewers started; exits 1 unless there are two files and two viewers.
"""

import os
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "support"))
from call_log import calls as log_calls, complete_lines as log_lines, unescape  # noqa: E402


def hold(log, pid, function, seconds):
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        if any(line.split("\t")[1:2] == [function] for line in log_lines(log)):
            os.kill(int(pid), signal.SIGSTOP)
            # A call may be half logged when the process stops: the last whole line counts.
            fields = log_lines(log)[-1].split("\t")
            print(f"{fields[0]} {fields[1]} | {fields[3]} | {fields[4]}")
            return 0
        time.sleep(0.0005)
    return 1


def boxes(path):
    """msgbox_answer's report: TITLE, PROMPT, BUTTONS, ICON and PRESSED lines per box."""
    found, box = [], {}
    for line in Path(path).read_text(encoding="utf-8", errors="replace").splitlines():
        key, _, value = line.partition(": ")
        box[key] = value
        if key == "PRESSED":
            found.append(box)
            box = {}
    return found + ([box] if box else [])


def report(demo):
    demo = Path(demo)
    problems = []

    print("\n== Message boxes")
    # Answered by the demo (answer.out), or only seen and left to you (question.out).
    seen = [demo / name for name in ("answer.out", "question.out") if (demo / name).exists()]
    for box in boxes(seen[0]) if seen else []:
        icon = "with icon" if box.get("ICON") == "yes" else "no icon"
        print(f'  [{box.get("TITLE")}] {unescape(box.get("PROMPT", ""))}')
        print(f'      buttons {box.get("BUTTONS")}, {icon}; '
              f'answered {box.get("PRESSED", "by you")}')

    print("\n== Library calls, with the status window as each call came in")
    print(f'  {"#":>3}  {"call":<22} {"result":>7}  {"status text":<36} bar')
    statement = None
    calls = log_calls(log_lines(demo / "program" / "calls.log"))
    for f in calls:
        if f[1] == "vorndmsSearchDocs4":
            statement = f[6]
        bar = f"{f[4]}/7" if f[4] else ""
        print(f"  {f[0]:>3}  {f[1]:<22} {f[2]:>7}  {f[3]:<36} {bar}")
    if statement:
        print(f"  search statement: {statement}")

    print("\n== Files downloaded into TEMP, in download order")
    temp = demo / "temp"
    downloads = [f[7] for f in calls if f[1] == "vorndmsGetDataFile" and int(f[2]) > 0]
    for target in downloads:
        path = temp / target.rsplit("\\", 1)[-1]
        size = f"{path.stat().st_size:>7} bytes" if path.exists() else "missing"
        print(f"  {target}  {size}\n      = {path}")
    files = sorted(temp.glob("VORN_*"))
    if len(files) != 2 or len(downloads) != 2:
        problems.append(f"{len(files)} files in TEMP and {len(downloads)} downloads, not 2")

    print("\n== Viewers started (their command lines, and what each showed)")
    viewers = log_lines(demo / "viewers.log")
    for line in viewers:
        command, _, outcome = line.partition("\t")
        print(f"  {command}\n      -> {outcome}")
        if not outcome.startswith(("TIFF ", "BMP ")):
            problems.append(f"a viewer showed nothing: {outcome}")
    if len(viewers) != 2:
        problems.append(f"{len(viewers)} viewers started, not 2")

    print("\n== Screenshots")
    for shot in sorted((demo / "screenshots").glob("*.png")):
        print(f"  {shot}")

    for problem in problems:
        print(f"demo: {problem}", file=sys.stderr)
    return 1 if problems else 0


def main():
    command, args = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    if command == "hold" and len(args) == 4:
        return hold(*args)
    if command == "report" and len(args) == 1:
        return report(*args)
    sys.exit(__doc__.strip())


if __name__ == "__main__":
    sys.exit(main())
