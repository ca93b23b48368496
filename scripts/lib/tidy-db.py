#!/usr/bin/env python3
"""Writes OUT/compile_commands.json: the given trees' own files, once each, for clang."""
# Usage: tidy-db.py OUT <tree>... ; a file an earlier tree compiles is not analysed again later.
#
# clang-tidy parses with clang, and clang's MinGW driver does not find Debian's versioned
# "12-posix" GCC: it falls back to the host's /usr/include. So a cross command line gets the
# target and the search list of the cross compiler itself, asked of it.
import json
import os
import shlex
import subprocess
import sys

root = os.getcwd()
cross = {}


def own(path):
    rel = os.path.relpath(path, root)
    return not rel.startswith(("..", "build/")) and rel.endswith((".cpp", ".cc"))


def run(*argv):
    return subprocess.run(argv, input="", check=True, capture_output=True, text=True)


def clang_args(compiler):
    """Target and include flags that make clang see what a MinGW g++ sees; none for the host."""
    if "mingw32" not in os.path.basename(compiler):
        return []
    if compiler not in cross:
        triple = run(compiler, "-dumpmachine").stdout.strip()
        verbose = run(compiler, "-x", "c++", "-E", "-v", "-").stderr
        listed = verbose.split("#include <...> search starts here:\n")[1]
        listed = listed.split("End of search list.")[0]
        dirs = [os.path.normpath(d.strip()) for d in listed.split("\n") if d.strip()]
        # MinGW pastes a lowercase "l" onto 32-bit Windows constants (ERROR_*, WS_* ...); such a
        # literal has no file, so neither a NOLINT nor the header filter reaches it. Same value.
        args = [f"--target={triple}", "-nostdinc++", "-nostdlibinc", "-D__MSABI_LONG(x)=x##L"]
        for d in dirs:
            # GCC's own builtin headers (intrinsics, stdarg, fixed limits.h) are left out: clang
            # brings its own, after the C++ library and before the C library.
            if "/lib/gcc/" in d and d.endswith(("/include", "/include-fixed")):
                continue
            args += ["-isystem" if "/include/c++" in d else "-idirafter", d]
        cross[compiler] = args
    return cross[compiler]


seen = set()
out = []
out_dir = sys.argv[1]
for build in sys.argv[2:]:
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

os.makedirs(out_dir, exist_ok=True)
with open(os.path.join(out_dir, "compile_commands.json"), "w") as f:
    json.dump(out, f, indent=1)
