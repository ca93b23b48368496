#!/usr/bin/env bash
# Checks formatting and clang-tidy over the project's own sources (native compile database).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"

# Includes run down the layers only.
python3 scripts/check-layers.py

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/fuzz/corpus/')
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
# One clang-tidy per core; only real findings are shown.
log="$(mktemp)"
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${tidy[@]/#/^$PWD/}" >"$log" 2>&1 || status=$?
grep -v -e "warnings generated" -e "^clang-tidy" -e "^Suppressed" -e "^Use -header-filter" "$log" || true
rm -f "$log"
[ "$status" -eq 0 ] || { echo "lint: clang-tidy findings" >&2; exit 1; }
echo "lint: clean"
