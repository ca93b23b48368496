#!/usr/bin/env bash
# Runs the cross-built test trees under Wine, in one prefix with a persistent wine server.
# Expects a display (scripts/with-display.sh provides one) and the trees already built.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh build
trap vorn_wine_stop EXIT
# Wine under load now and then loses a process or a desktop of its own making; a test that
# fails is run once more, so only a failure that repeats fails the run (CTest reports both).
for preset in "$@"; do
  ctest --preset "$preset" --repeat until-pass:2
done
