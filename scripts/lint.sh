#!/usr/bin/env bash
# Checks formatting and clang-tidy over the project's own sources (native compile database).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/fixtures/')
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy runs over what the native build compiles (the Win32 layer cannot be parsed here).
mapfile -t tidy < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
root = os.getcwd()
for entry in json.load(open(sys.argv[1])):
    f = os.path.relpath(entry["file"], root)
    if not f.startswith(("..", "build/")) and "/usr/src" not in entry["file"]:
        print(f)
PY
)
clang-tidy -p "$build" --quiet "${tidy[@]}" 2> >(grep -v "warnings generated" >&2)
echo "lint: clean"
