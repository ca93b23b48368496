#!/usr/bin/env python3
"""cmake/scripts/GTestRun.cmake over fake program outputs: it passes a program only on exit code 0
together with a closing summary in which every test that ran passed or was skipped, and hands
every argument to the program as it came."""
import json
import sys
import tempfile
import unittest
from pathlib import Path

from checker_table import CMAKE, ROOT, run_checker

GTEST_RUN = ROOT / "cmake" / "scripts" / "GTestRun.cmake"
FAKE = Path(__file__).resolve().parent / "fake_gtest.py"

# gtest_main's first line, as every program of ours prints it.
MAIN = "Running main() from gtest_main.cc\n"
RAN_2 = "[==========] 2 tests from 1 test suite ran. (3 ms total)\n"
PASSED_2 = "[  PASSED  ] 2 tests.\n"
FULL = MAIN + "[==========] Running 2 tests from 1 test suite.\n" + RAN_2 + PASSED_2
SKIPPED = (MAIN + "[==========] 3 tests from 2 test suites ran. (1 ms total)\n"
           "[  PASSED  ] 2 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Text.In932\n")
NOT_PASSED = "GoogleTest program not passed: "

# name, program output, exit code, arguments the program must get (None: any), the verdict's
# problems (None: passed)
CASES = [
    ("a full summary and exit 0", FULL, 0, None, None),
    ("one test, in the singular", MAIN + "[==========] 1 test from 1 test suite ran. (0 ms total)\n"
     "[  PASSED  ] 1 test.\n", 0, None, None),
    ("skipped tests count with the passed ones", SKIPPED, 0, None, None),
    ("a full summary, then exit 3", FULL, 3, None, "it ended with 3"),
    ("a [  FAILED  ] line with whole counts", "[  FAILED  ] Suite.Case (1 ms)\n" + FULL, 0, None,
     "a test failed"),
    ("no summary and exit 0 (a crash under Wine)", "[ RUN      ] Suite.Overflow\n", 0, None,
     "it did not run to its end (no closing summary)"),
    ("the ran line alone", "[ RUN      ] Suite.Case\n" + RAN_2, 0, None,
     "it did not run to its end (no closing summary)"),
    ("counts that do not add up",
     MAIN + "[==========] 3 tests from 1 test suite ran.\n" + PASSED_2, 0, None,
     "2 passed and 0 skipped of 3 tests"),
    ("skipped tests that do not make up the rest", SKIPPED.replace("3 tests from", "4 tests from"),
     0, None, "2 passed and 1 skipped of 4 tests"),
    ("a failed run: every problem named", "[  FAILED  ] Suite.Case\n[  FAILED  ] 1 test\n", 1,
     None, "it ended with 1; a test failed; it did not run to its end (no closing summary)"),
    # One argument each: a CMake list would split the first and join the next two.
    ("arguments holding ; and [ reach the program whole", FULL, 0,
     ["--gtest_filter=A.*;B", "x[y", "z", "]=]", ""], None),
    # CMake would unescape the first and expand the second anywhere but in a bracket argument;
    # the last closes both of the two shortest brackets.
    ("arguments holding \\, \" and ${x} reach the program whole", FULL, 0,
     ["C:\\Temp\\a\\", 'say "hi"', "${x}", "$ENV{PATH}", "a]=]b]==]c"], None),
]


def verdict(lines: list[str]) -> str:
    """The verdict of GTestRun's error message, which CMake wraps over several lines."""
    text = " ".join(" ".join(lines).split())
    return text[text.find(NOT_PASSED):] if NOT_PASSED in text else text


class GTestRunTest(unittest.TestCase):
    def verdict(self, folder: Path, output: str, code: int, arguments: list[str] | None):
        case = folder / "case.json"
        case.write_text(json.dumps({"output": output, "exit": code, "arguments": arguments}))
        command = [CMAKE, "-P", str(GTEST_RUN), "--", sys.executable, str(FAKE), str(case)]
        return run_checker(command + (arguments or []), folder)

    def test_each_output_gets_its_verdict(self):
        with tempfile.TemporaryDirectory(prefix="vorn_gtest_run_") as folder:
            for name, output, code, arguments, problems in CASES:
                with self.subTest(name):
                    status, lines = self.verdict(Path(folder), output, code, arguments)
                    if problems is None:
                        self.assertEqual((status, lines), (0, []))
                    else:
                        self.assertNotEqual(status, 0)
                        self.assertEqual(verdict(lines), NOT_PASSED + problems)

    def test_a_program_that_does_not_start_is_not_passed(self):
        with tempfile.TemporaryDirectory(prefix="vorn_gtest_run_") as folder:
            status, lines = run_checker([CMAKE, "-P", str(GTEST_RUN), "--",
                                         str(Path(folder) / "absent")], Path(folder))
            self.assertNotEqual(status, 0)
            self.assertRegex(verdict(lines), "^" + NOT_PASSED + "it ended with [^0-9]")


if __name__ == "__main__":
    unittest.main()
