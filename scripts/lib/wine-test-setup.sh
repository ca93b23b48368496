# Sourced: the set-up of every run of the Windows test trees under Wine, the full one
# (scripts/lib/wine-tests.sh) and a single test's (scripts/wine-test.sh). From the checkout's top.
# shellcheck shell=bash
#
#   vorn_wine_test_tree PRESET     checks that PRESET is a Windows test tree (win32, win64);
#                                  configures build/PRESET when it is not yet, and builds it up
#                                  to date (a no-op build takes well under a second)
#   vorn_wine_test_prefix [CMD]    the prefix the trees share, build/wineprefix, made and its
#                                  server running; at the shell's exit CMD runs, then the server
#                                  and whatever still runs in the prefix are stopped
#
# The display is the caller's: scripts/lib/with-display.sh. The 144 dpi tests make a prefix of
# their own in each tree (tests/win/dpi-prefix.sh).

# shellcheck source=scripts/lib/wine-prefix.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

vorn_wine_test_tree() {
  case "$1" in
    win32 | win64) ;;
    *) echo "not a Windows test tree: $1 (win32 or win64)" >&2; return 2 ;;
  esac
  if [ ! -f "build/$1/CTestTestfile.cmake" ]; then
    echo "build/$1 is not configured: cmake --preset $1" >&2
    cmake --preset "$1" >/dev/null
  fi
  cmake --build --preset "$1"
}

vorn_wine_test_prefix() {
  vorn_wine_prefix "$PWD/build/wineprefix"
  # shellcheck disable=SC2064 # the command is fixed now
  trap "${1:+$1; }vorn_wine_stop" EXIT
}
