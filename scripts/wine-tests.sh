#!/usr/bin/env bash
# Runs the cross-built test trees under Wine, in one prefix with a persistent wine server.
# Expects a display (scripts/with-display.sh provides one) and the trees already built.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh build
trap vorn_wine_stop EXIT
for preset in "$@"; do
  ctest --preset "$preset"
done
