#!/usr/bin/env python3
"""scripts/lib/check-sources.py over a small repository: a source no CMake file names, and a test
suite not named after its file, planted one at a time."""
import unittest
from pathlib import Path

from checker_table import Case, CheckerTable, Edit, script

FILES = {
    "CMakeLists.txt": "add_subdirectory(core)\nadd_subdirectory(tests/unit)\n",
    "core/CMakeLists.txt": "add_library(core a.cpp win32/w.cpp)\ninclude(extra.cmake)\n",
    "core/extra.cmake": "target_sources(core PRIVATE b-c.cpp)\n",
    "core/a.cpp": "",
    "core/b-c.cpp": "",
    "core/win32/w.cpp": "",
    "tests/unit/CMakeLists.txt": "add_executable(unit_tests FooTest.cpp)\n",
    "tests/unit/FooTest.cpp": "TEST(Foo, Works) {}\nTEST_F(FooDeathTest, Dies) {}\n"
                              "  TEST_P( FooRefused , Each) {}\n",
    "tests/fuzz/CMakeLists.txt": "vorn_add_fuzzer(fuzz_a)\n",
    "tests/fuzz/fuzz_a.cpp": "",
    "tests/fuzz/corpus/seed.cpp": "",
}

P = "sources: "
UNBUILT = " is named in no CMake file, so no build compiles it"
CASES = [
    Case("a source no CMake file names", [Edit("core/new.cpp", None, "")],
         [P + "core/new.cpp" + UNBUILT]),
    Case("a source named only as the end of another name",
         [Edit("core/CMakeLists.txt", "a.cpp", "xa.cpp"), Edit("core/xa.cpp", None, "")],
         [P + "core/a.cpp" + UNBUILT]),
    Case("a source named only by a folder beside it",
         [Edit("tests/unit/Bar.cpp", None, ""), Edit("tests/fuzz/CMakeLists.txt", None,
                                                     "vorn_add_fuzzer(fuzz_a)\n# Bar.cpp\n")],
         [P + "tests/unit/Bar.cpp" + UNBUILT]),
    Case("a source named by a folder above it",
         [Edit("core/win32/v.cpp", None, ""),
          Edit("CMakeLists.txt", None, "# core/win32/v.cpp\n")],
         []),
    Case("a fuzz target no CMake file makes", [Edit("tests/fuzz/fuzz_b.cpp", None, "")],
         [P + "tests/fuzz/fuzz_b.cpp" + UNBUILT]),
    Case("a suite not named after its file",
         [Edit("tests/unit/FooTest.cpp", "TEST(Foo, Works)", "TEST(Bar, Works)")],
         [P + "tests/unit/FooTest.cpp holds the suite Bar, not named after it"]),
    Case("a fixture's suite not named after its file",
         [Edit("tests/unit/FooTest.cpp", "TEST_F(FooDeathTest", "TEST_F(DeathTest")],
         [P + "tests/unit/FooTest.cpp holds the suite DeathTest, not named after it"]),
    Case("an unbuilt source and a misnamed suite, both named",
         [Edit("core/z.cpp", None, ""), Edit("tests/unit/FooTest.cpp", "FooRefused", "Refused")],
         [P + "core/z.cpp" + UNBUILT,
          P + "tests/unit/FooTest.cpp holds the suite Refused, not named after it"]),
]


class CheckSourcesTest(CheckerTable, unittest.TestCase):
    FILES = FILES
    CASES = CASES
    GIT = True

    def command(self, root: Path) -> list[str]:
        return script("check-sources.py")  # over the repository it runs in


if __name__ == "__main__":
    unittest.main()
