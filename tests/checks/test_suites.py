#!/usr/bin/env python3
"""scripts/lib/suites.sh, the tally of scripts/test.sh, over stand-in suites: every suite runs
whatever failed before it, the failed ones and the retried tests are listed above the closing
line "N passed, N failed", and the run fails when any suite did."""
import subprocess
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

GOOD = "suite good true"
BROKEN = "suite broken sh -c 'echo broken ran; exit 3'"
MISSING = "suite missing no-such-command-anywhere"
RETRIED = "suite retried sh -c 'echo \"win32: e2e_cases\" >>\"$VORN_RETRIED\"'"
AFTER = "suite after sh -c 'echo after ran'"

# (suites, exit code, closing line, lines that must stand above it, lines that must not appear)
CASES = [
    ([GOOD, AFTER], 0, "2 passed, 0 failed", ["after ran"], ["Suites that failed:"]),
    ([GOOD, BROKEN, AFTER], 1, "2 passed, 1 failed",
     ["broken ran", "after ran", "Suites that failed:", "  broken"], ["  good", "  after"]),
    ([MISSING, BROKEN], 1, "0 passed, 2 failed", ["  missing", "  broken"], []),
    ([RETRIED, GOOD], 0, "2 passed, 0 failed",
     ["Tests that passed only on a retry:", "  win32: e2e_cases"], ["Suites that failed:"]),
]


def run(suites: list[str]) -> subprocess.CompletedProcess:
    script = "\n".join(["set -euo pipefail", f". {ROOT / 'scripts/lib/suites.sh'}", *suites,
                        "suites_end"])
    return subprocess.run(["bash", "-c", script], capture_output=True, text=True)


class SuitesTest(unittest.TestCase):
    def test_tally(self):
        for suites, code, closing, above, absent in CASES:
            with self.subTest(suites=suites):
                done = run(suites)
                lines = done.stdout.splitlines()
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                # The closing line stands alone, last.
                self.assertEqual(lines[-2:], ["", closing])
                for line in above:
                    self.assertIn(line, lines[:-1])
                for line in absent:
                    self.assertNotIn(line, lines)


if __name__ == "__main__":
    unittest.main()
