#!/usr/bin/env bash
# Runs every test: the native core under sanitizers, then both Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs="$(nproc)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# Both Windows trees share one prefix; a GUI test needs a display, Xvfb when there is none.
. scripts/wine-env.sh build
trap vorn_wine_stop EXIT
run_ctest() {
  if [ -n "${DISPLAY:-}" ]; then ctest "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" ctest "$@"; fi
}
run_ctest --preset win32
run_ctest --preset win64

# Bounded fuzzing of the inputs the program does not control: about a minute per target.
scripts/fuzz.sh
