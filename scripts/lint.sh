#!/usr/bin/env bash
# Checks the project's own sources: formatting, the include layers, the documents' paths, the
# documents' generated lists, that git tracks no build output, and
# runs shellcheck and clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
# Usage: lint.sh [native tree] [win32 tree]; both configured (their compile databases).
trees=("${1:-build/native}" "${2:-build/win32}")
for tree in "${trees[@]}"; do
  if [ ! -f "$tree/compile_commands.json" ]; then
    echo "lint: no $tree/compile_commands.json" >&2
    exit 1
  fi
done

# Includes run down the layers only.
python3 scripts/lib/check-layers.py
# Every source is named in a CMake file: the lists are written by hand.
python3 scripts/lib/check-sources.py
# The documents name paths, presets and folders that are there.
python3 scripts/lib/check-docs.py
# The documents' parts written from core/settings.json and fetch/item-rules.json are as written.
python3 scripts/lib/make-docs.py --check
# Git tracks sources only: no byte code, object, program, package or exported icon.
python3 scripts/lib/check-tracked.py

# Every shell script (by its ending or its first line), with the files it sources.
mapfile -t scripts < <({ git ls-files '*.sh'
                         git grep -lE '^#!(/usr/bin/env |/bin/)(ba)?sh$' -- ':!*.md'; } | sort -u)
shellcheck -x "${scripts[@]}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/fuzz/corpus/')
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy over every own file of the native tree, then what only the win32 tree compiles
# (parsed as clang targeting MinGW reads it), in one pool of one clang-tidy per core.
database=build/lint
python3 scripts/lib/tidy-db.py "$database" "${trees[@]}"
log="$(mktemp)"
status=0
start=$SECONDS
run-clang-tidy -p "$database" -j "$(nproc)" -quiet >"$log" 2>&1 || status=$?
# Only real findings are shown.
grep -v -e "warnings generated" -e "^clang-tidy" -e "^Suppressed" -e "^Use -header-filter" "$log" || true
rm -f "$log"
[ "$status" -eq 0 ] || { echo "lint: clang-tidy findings" >&2; exit 1; }
echo "lint: clean ($((SECONDS - start)) s of clang-tidy)"
