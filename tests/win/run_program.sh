#!/usr/bin/env bash
# Runs a copy of VornDocumentFetcher.exe under Wine with a marker client library beside it,
# checks its window while its message box is up, answers the box, and checks how it ended.
#
# Usage: run_program.sh TOOLS_DIR MARKER_DLL EXE WORK_DIR DPI ARGUMENT_TEXT EXPECTED_PROMPT
#
# TOOLS_DIR holds window_probe.exe, msgbox_answer.exe and load_library.exe (tools/).
# EXPECTED_PROMPT is the box's prompt as msgbox_answer escapes it (CR as \r, LF as \n).
# The Wine prefix is the one in WINEPREFIX, its server already running.
set -euo pipefail
tools="$1" marker="$2" exe="$3" work="$4" dpi="$5" arguments="$6" prompt="$7"

# shellcheck source=scripts/lib/wine-prefix.sh
. "$(dirname "$0")/../../scripts/lib/wine-prefix.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$work/VornDocumentFetcher.exe"
# Found first by the DLL search, were anything to load the client library.
cp "$marker" "$work/vorndmsclntlib.dll"

wine "$tools/window_probe.exe" "$(vorn_windows_path "$work/VornDocumentFetcher.exe")" "$arguments" \
  >"$work/probe.out" 2>"$work/probe.err" </dev/null &
probe=$!
# The window is read while the box is up; only then is the box answered.
for _ in $(seq 400); do
  grep -q '^READY' "$work/probe.out" 2>/dev/null && break
  kill -0 "$probe" 2>/dev/null || break
  sleep 0.05
done
answer_status=0
wine "$tools/msgbox_answer.exe" OK >"$work/box.out" 2>"$work/box.err" </dev/null || answer_status=$?
probe_status=0
wait "$probe" || probe_status=$?

echo "--- window"; cat "$work/probe.out"; cat "$work/probe.err" >&2
echo "--- box"; cat "$work/box.out"; cat "$work/box.err" >&2
[ "$answer_status" -eq 0 ] || fail "msgbox_answer ended with $answer_status"
[ "$probe_status" -eq 0 ] || fail "window_probe ended with $probe_status"

# Sizes are given in twentieths of a point, 1440 to the inch.
t() { echo $(( ($1 * dpi + 720) / 1440 )); }
expected="DPI: $dpi
CAPTION: VornArchive Document Fetcher
STYLE: caption sysmenu
CLIENT: $(t 8055)x$(t 780)
CENTRED: yes
LABEL: $(t 120),$(t 120) $(t 7815)x$(t 255) lblDescription
BAR: $(t 120),$(t 360) $(t 7815)x$(t 255) 0-100 0
BOX: yes
READY
EXIT: 0"
diff -u <(printf '%s\n' "$expected") <(tr -d '\r' <"$work/probe.out") >&2 ||
  fail "the window or the exit differ from what is expected"

expected_box="TITLE: VornArchive
PROMPT: $prompt
BUTTONS: OK
ICON: yes
PRESSED: OK"
diff -u <(printf '%s\n' "$expected_box") <(tr -d '\r' <"$work/box.out") >&2 ||
  fail "the message box differs from what is expected"

[ ! -e "$work/vorndmsclntlib.dll.loaded" ] || fail "the client library was loaded"
# The marker does work: loading it leaves the file.
wine "$tools/load_library.exe" "$(vorn_windows_path "$work/vorndmsclntlib.dll")" </dev/null
[ -e "$work/vorndmsclntlib.dll.loaded" ] || fail "the marker library leaves no trace when loaded"
echo "PASS"
