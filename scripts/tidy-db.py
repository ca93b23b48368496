#!/usr/bin/env python3
"""Writes build/lint/compile_commands.json: the own files of the given trees, once each, as clang reads them."""
# clang-tidy parses with clang, and clang's MinGW driver does not find Debian's versioned
# "12-posix" GCC: it falls back to the host's /usr/include. So a cross command line gets the
# target and the cross compiler's own search list, asked of that compiler.
import json
import os
import shlex
import subprocess
import sys

# Usage: tidy-db.py <tree>... ; a file compiled by an earlier tree is not analysed again later.
root = os.getcwd()


def own(path):
    rel = os.path.relpath(path, root)
    return not rel.startswith(("..", "build/")) and rel.endswith((".cpp", ".cc"))


cross = {}


def clang_args(compiler):
    """Target and include flags that make clang see what a MinGW g++ sees; none for the host."""
    if "mingw32" not in os.path.basename(compiler):
        return []
    if compiler not in cross:
        triple = subprocess.run([compiler, "-dumpmachine"], check=True, capture_output=True,
                                text=True).stdout.strip()
        verbose = subprocess.run([compiler, "-x", "c++", "-E", "-v", "-"], input="", check=True,
                                 capture_output=True, text=True).stderr
        lines = verbose.split("#include <...> search starts here:\n")[1]
        dirs = [os.path.normpath(d.strip()) for d in lines.split("End of search list.")[0].splitlines()]
        # GCC's own builtin headers (intrinsics, stdarg, fixed limits.h) are GCC's; clang brings
        # its own. The C++ library comes before them, the C library after, as clang orders them.
        # MinGW pastes a lowercase "l" onto 32-bit Windows constants (ERROR_*, WS_* ...); the
        # literal then has no file, so no NOLINT or header filter can reach it. Same value, "L".
        args = [f"--target={triple}", "-nostdinc++", "-nostdlibinc", "-D__MSABI_LONG(x)=x##L"]
        for d in dirs:
            if "/include/c++" in d:
                args += ["-isystem", d]
            elif not d.endswith(("/include", "/include-fixed")) or "/lib/gcc/" not in d:
                args += ["-idirafter", d]
        cross[compiler] = args
    return cross[compiler]


seen = set()
out = []
for build in sys.argv[1:]:
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        # Two targets may compile one file (with another export define, or for another
        # platform): analysed once, as the first tree compiles it.
        if not own(path) or path in seen:
            continue
        seen.add(path)
        argv = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        if clang_args(argv[0]):
            argv = ["clang++", *clang_args(argv[0]), *argv[1:]]
        out.append({"directory": entry["directory"], "file": path, "arguments": argv})

os.makedirs("build/lint", exist_ok=True)
with open("build/lint/compile_commands.json", "w") as f:
    json.dump(out, f, indent=1)
