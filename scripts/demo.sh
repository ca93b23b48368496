#!/usr/bin/env bash
# The main job: builds the Windows program and runs it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
. scripts/wine-env.sh build
trap vorn_wine_stop EXIT
if [ -n "${DISPLAY:-}" ]; then
  wine build/win32/app/win32/VornDocumentFetcher.exe "$@"
else
  xvfb-run -a wine build/win32/app/win32/VornDocumentFetcher.exe "$@"
fi
