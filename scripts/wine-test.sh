#!/usr/bin/env bash
# Re-runs Windows tests under Wine with the display and prefix the full run gives them.
#
# Usage: scripts/wine-test.sh [win32|win64] [CTEST ARGUMENTS...]    (default win32)
#   scripts/wine-test.sh win32 -R '^e2e_cases$'                      the end-to-end table
#   VORN_E2E_ONLY='two files, Yes' scripts/wine-test.sh -R '^e2e_cases$'   one case of it
#   scripts/wine-test.sh win64 -R '^win_text_932$'                   one locale's run
#   GTEST_FILTER='FrmMain.*' scripts/wine-test.sh -R '^win_tests$'   some tests of a program
#   WINEDEBUG=+seh,+loaddll scripts/wine-test.sh -R '^settings_reader_tests$'
#
# The tree is configured when it is not yet and built up to date first; WINEDEBUG is the
# caller's when set (-all otherwise). Unlike the full run, a failing test is not tried again.
set -euo pipefail
preset=win32
case "${1:-}" in
  win32 | win64) preset="$1"; shift ;;
  -h | --help) sed -n '4,12p' "$0"; exit 0 ;;
  -* | "") ;;
  # CTest takes no plain word: a mistyped tree would run the whole tree.
  *) echo "not a Windows test tree: $1 (win32 or win64)" >&2; exit 2 ;;
esac
self="$(realpath "$0")"
[ "${VORN_DISPLAY_OF:-}" = "$self" ] ||
  exec "$(dirname "$self")/lib/with-display.sh" "$self" "$preset" "$@"
cd "$(dirname "$self")/.."
# shellcheck source=scripts/lib/wine-test-setup.sh
. scripts/lib/wine-test-setup.sh
vorn_wine_test_tree "$preset"
vorn_wine_test_prefix ""
ctest --preset "$preset" "$@"
