#!/usr/bin/env python3
"""End-to-end runs of VornDocumentFetcher.exe under Wine with the local archive library.

  e2e.py [paths] cases   the table of cases in cases.py: each run is checked for its message boxes
                         (texts, buttons, order), the status text and progress position at
                         every library call (the library's call log), the viewer command lines,
                         the files left in TEMP, and the end of every process.
  e2e.py [paths] sweep   every library function made to fail in every way the local library
                         can, on a run that would otherwise download two files (faults.py).
  e2e.py [paths] --locale LOCALE --in-locale SCRIPT codepage
                         runs in the system code page of a generated Unix locale (its line in
                         tests/wine-locales.txt), started through SCRIPT (scripts/lib/in-locale.sh):
                         the program's folder, TEMP, user, query and settings file in that
                         code page's script, and the French boxes shown right.

Every run gets a folder of its own (program, library, both settings files, a small archive, a
TEMP of its own), is started by e2e_launch.exe (which gives it that TEMP and answers only its
boxes, so runs go side by side), uses a sentinel password that no output may contain, and must
leave everything outside TEMP as it was, and must have the system code page it was meant for
(1252 unless --locale names another). The Wine prefix is the one in WINEPREFIX. Running and
checking a run is harness.py's; this file is the command line.

A run's folder, WORK/NNN-<case name> (NNN its place in the whole table, also when --only picks
it), stays until the same case runs again: out/calls.tsv is the library's call log, out/viewers
the viewers' command lines. Through CTest, VORN_E2E_ONLY and VORN_E2E_VERBOSE=1 stand for
--only and --verbose (scripts/wine-test.sh).
"""
from __future__ import annotations

import argparse
import dataclasses
import os
import subprocess
import sys
from pathlib import Path

from cases import CASES, SCRIPTS, codepage_cases, locale_code_page
from faults import sweep_cases
from harness import Tools, run_all, run_folders


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", type=Path, required=True)
    parser.add_argument("--dll", type=Path, required=True)
    parser.add_argument("--variants", type=Path, required=True,
                        help="folder holding <export>/vorndmsclntlib.dll without that export, "
                             "needs-vorndep/ and broken-vorndep/")
    parser.add_argument("--launcher", type=Path, required=True)
    parser.add_argument("--viewer", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--timeout-ms", type=int, default=30000)
    # Also from the environment, for a run through CTest (scripts/wine-test.sh).
    parser.add_argument("--only", default=os.environ.get("VORN_E2E_ONLY") or None,
                        help="run the cases whose name holds this text (VORN_E2E_ONLY)")
    parser.add_argument("--verbose", action="store_true",
                        default=bool(os.environ.get("VORN_E2E_VERBOSE")),
                        help="show every run's output (VORN_E2E_VERBOSE=1)")
    parser.add_argument("--locale", help="codepage: the generated Unix locale to run under")
    parser.add_argument("--in-locale", type=Path,
                        help="codepage: the script that runs a command under a locale")
    parser.add_argument("what", choices=["cases", "sweep", "codepage"])
    args = parser.parse_args()
    tools = Tools(args.exe, args.dll, args.variants, args.launcher, args.viewer, args.timeout_ms)
    if args.what == "codepage":
        if not args.locale or not args.in_locale:
            parser.error("codepage needs --locale and --in-locale")
        code_page = locale_code_page(args.locale)
        # A locale that is not generated stops here, once, with the script's own words.
        if subprocess.run([str(args.in_locale), args.locale, "true"]).returncode != 0:
            return 1
        tools = dataclasses.replace(tools, code_page=code_page,
                                    wine=(str(args.in_locale), args.locale, "wine"))
        cases = codepage_cases(SCRIPTS[code_page])
    else:
        cases = CASES if args.what == "cases" else sweep_cases()
    runs = list(zip(cases, run_folders(cases, args.work)))
    if args.only:
        runs = [(c, f) for c, f in runs if args.only in c.name]
        if not runs:
            # A name mistyped must not pass as a run with nothing wrong in it.
            print(f"no name of the {args.what} runs holds {args.only!r}")
            return 1
        cases = [c for c, _ in runs]
    if args.what == "cases":
        ok = run_all(runs, tools, args.jobs, "end-to-end cases", args.verbose)
    elif args.what == "codepage":
        ok = run_all(runs, tools, args.jobs, f"code page {tools.code_page}", args.verbose)
    else:
        ok = run_all(runs, tools, args.jobs, "fault sweep", args.verbose)
        faults = {c.fault for c in cases}
        functions = {fn for fn, _ in faults if not fn.endswith(".dll")}
        print(f"fault sweep: {len(cases)} runs, {len(faults)} faults (a function and a way of "
              f"failing, over {len(functions)} functions, and the library file missing)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
