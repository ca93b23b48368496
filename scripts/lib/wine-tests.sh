#!/usr/bin/env bash
# Runs the cross-built test trees under Wine, in one prefix with a persistent wine server.
# Expects a display (scripts/lib/with-display.sh provides one); builds the trees up to date.
# Usage: scripts/lib/wine-tests.sh PRESET...   (win32, win64: the trees build/PRESET)
# One test again, set up the same way: scripts/wine-test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/wine-test-setup.sh
. scripts/lib/wine-test-setup.sh
for preset in "$@"; do
  vorn_wine_test_tree "$preset"
done

# The tests of a tree's last CTest run that failed at first and then passed, one per line.
passed_on_retry() {
  awk '
    /^Output:$/ { in_output = 1; next }
    /<end of output>$/ { in_output = 0; next }
    in_output { next }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
    /^Test time = / { status_follows = 1; next }
    status_follows && !/^-+$/ {
      if ($0 == "Test Passed.") passed[name] = 1; else failed[name] = 1
      status_follows = 0
    }
    END { for (n in passed) if (n in failed) print n }
  ' "$1/Testing/Temporary/LastTest.log" 2>/dev/null | sort
}
ran=()
summary() {
  local preset tests found=""
  for preset in "${ran[@]}"; do
    tests="$(passed_on_retry "build/$preset")"
    [ -n "$tests" ] || continue
    [ -n "$found" ] || echo "== Wine tests that passed only on their second try:"
    found=1
    # shellcheck disable=SC2001 # a prefix on every line
    sed "s/^/  $preset: /" <<<"$tests"
    # scripts/test.sh lists them again above its closing line.
    # shellcheck disable=SC2001
    [ -z "${VORN_RETRIED:-}" ] || sed "s/^/$preset: /" <<<"$tests" >>"$VORN_RETRIED"
  done
}
vorn_wine_test_prefix summary

# Wine under load now and then loses a process or a desktop of its own making; a test that
# fails is run once more, so only a failure that repeats fails the run. One that passes only
# then is listed at the end, so that an intermittent fault is seen. A tree that fails does not
# keep the next from running.
status=0
for preset in "$@"; do
  ran+=("$preset")
  ctest --preset "$preset" --repeat until-pass:2 || status=1
done
[ "$status" -eq 0 ]
