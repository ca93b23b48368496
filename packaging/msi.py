#!/usr/bin/python3
"""The command line of VornDocumentFetcher's Windows Installer package: builds it (msi_build.py),
checks it against the Windows Installer rules Wine's msiexec does not apply (msi_rules.py), and
reads it for the scripts.

Usage: packaging/msi.py build INPUTS OUT_DIR [VERSION]   (packaging/make-msi.sh runs it)
       packaging/msi.py check MSI SETTINGS              (prints each broken rule, fails on any)
       packaging/msi.py property MSI NAME               (a value of the Property table)
       packaging/msi.py rows MSI TABLE                  (the table, tab-separated, no header)
       packaging/msi.py input INPUTS NAME               (one value of INPUTS)
       packaging/msi.py sql MSI OUT STATEMENT...        (a copy of MSI with the statements
                                                         applied: a broken package for a test)

INPUTS is the packaging/msi-inputs.json a Windows tree's Packaging.cmake writes; SETTINGS is the
install-settings.txt beside it (the settings the installer may set, read from core/settings.json).
Runs under Debian's /usr/bin/python3, where PyGObject binds the libmsi that msitools is built on.
"""
import json
import sys
from pathlib import Path

from msi_build import Database, PackagingError, build, edit_copy, read_settings
from msi_rules import check


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    try:
        if command == "build" and len(argv) in (4, 5):
            print(build(argv[2], argv[3], argv[4] if len(argv) == 5 else None))
        elif command == "check" and len(argv) == 4:
            broken = check(argv[2], read_settings(argv[3]))
            for name, problems in broken.items():
                for problem in problems:
                    print(f"  broken: {name}: {problem}")
            return 1 if broken else 0
        elif command == "property" and len(argv) == 4:
            print(Database(argv[2]).property(argv[3]) or "")
        elif command == "input" and len(argv) == 4:
            print(json.loads(Path(argv[2]).read_text(encoding="utf-8"))[argv[3]])
        elif command == "sql" and len(argv) >= 5:
            edit_copy(argv[2], argv[3], argv[4:])
        elif command == "rows" and len(argv) == 4:
            for row in Database(argv[2]).rows(argv[3]):
                print("\t".join("" if v is None else str(v) for v in row.values()))
        else:
            print(__doc__.split("\n\n")[1], file=sys.stderr)
            return 2
    except PackagingError as error:
        print(f"msi: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
