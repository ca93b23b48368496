# Runs test suites one after another, each to its end whatever the others did, and ends with
# their tally; sourced by scripts/test.sh.
# shellcheck shell=bash
#
#   suite NAME COMMAND...   runs one suite (a test run or a script); its output goes on as it comes
#   suites_end              lists the suites that failed and the tests that passed only on a
#                           retry, prints "N passed, N failed" (suites) as the last line, and
#                           returns 1 when any failed
#
# A suite that retries its tests (scripts/lib/wine-tests.sh) appends a line for each test that
# passed only on a retry to the file named by VORN_RETRIED.
suites_passed=0
suites_failed=()
VORN_RETRIED="$(mktemp)"
export VORN_RETRIED

suite() {
  local name="$1" status=0
  shift
  echo "== $name"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    suites_passed=$((suites_passed + 1))
  else
    echo "== $name: FAILED (exit code $status)"
    suites_failed+=("$name")
  fi
}

suites_end() {
  echo
  if [ ${#suites_failed[@]} -gt 0 ]; then
    echo "Suites that failed:"
    printf '  %s\n' "${suites_failed[@]}"
  fi
  if [ -s "$VORN_RETRIED" ]; then
    echo "Tests that passed only on a retry:"
    sed 's/^/  /' "$VORN_RETRIED"
  fi
  rm -f "$VORN_RETRIED"
  echo
  echo "$suites_passed passed, ${#suites_failed[@]} failed"
  [ ${#suites_failed[@]} -eq 0 ]
}
