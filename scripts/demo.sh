#!/usr/bin/env bash
# The main job: builds the program, the local archive library and the demo viewer, serves a
# generated sample archive, and runs one search under Wine that finds two invoices.
#
# Usage: scripts/demo.sh
#
# Headless (no DISPLAY, or VORN_DEMO_XVFB=1) it runs on Xvfb and answers the question itself;
# with a display you answer it and close the viewers. Screenshots go to <demo>/screenshots/.
# VORN_DEMO_BUILD (default build/win32) and VORN_DEMO_DIR (default build/demo) move the trees.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VORN_DEMO_BUILD:-build/win32}"
demo="${VORN_DEMO_DIR:-build/demo}"

if [ "${VORN_DISPLAY_OF:-}" != "$0" ]; then
  scripts/lib/install-deps.sh
  cmake --preset win32 -B "$build" >/dev/null
  cmake --build "$build" -j "$(nproc)" \
    --target VornDocumentFetcher vorndmsclntlib VornDemoViewer msgbox_answer
  display=()
  if [ -z "${DISPLAY:-}" ] || [ -n "${VORN_DEMO_XVFB:-}" ]; then
    # The screen is the virtual desktop's size; Wine meets this display from its first process.
    display=(-n -s 1024x768)
    export VORN_DEMO_HEADLESS=1
  fi
  exec scripts/lib/with-display.sh "${display[@]}" "$0" "$@"
fi

headless="${VORN_DEMO_HEADLESS:-}"
. scripts/lib/wine-prefix.sh
. scripts/lib/wine-desktop.sh
mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"
build="$(cd "$build" && pwd)"
program="$demo/program" viewer_dir="$demo/Demo Viewer" temp="$demo/temp" shots="$demo/screenshots"
say() { printf '\n== %s\n' "$*"; }
fail() { echo "demo: $*" >&2; exit 1; }

# ---- The program folder: fetcher, library, settings, archive; the viewer apart, in a folder
# whose name has a space, as program paths often do.
rm -rf "$program" "$viewer_dir" "$temp" "$shots"
mkdir -p "$program" "$viewer_dir" "$temp" "$shots"
cp "$build/app/win32/VornDocumentFetcher.exe" "$build/localarchive/vorndmsclntlib.dll" "$program/"
cp "$build/demo/VornDemoViewer.exe" "$viewer_dir/"
python3 demo/make-sample-archive.py "$program/archives" >/dev/null
viewer_exe="$(vorn_windows_path "$viewer_dir/VornDemoViewer.exe")"
fill() {  # template, output: @VIEWER@ becomes the viewer's Windows path
  python3 - "$1" "$2" "$viewer_exe" <<'PY'
import sys
template, out, viewer = sys.argv[1:]
text = open(template, encoding="utf-8").read().replace("@VIEWER@", viewer)
open(out, "w", encoding="utf-8", newline="\r\n").write(text)
PY
}
fill demo/ini/VornDocumentFetcher.ini.in "$program/VornDocumentFetcher.ini"
fill demo/ini/vorndmsclntlib.ini.in "$program/vorndmsclntlib.ini"

# ---- Wine: a prefix of the demo's own, every window in one virtual desktop, TEMP ours.
trap vorn_wine_stop EXIT
vorn_wine_prefix "$demo/wineprefix"
vorn_wine_desktop 1024x768 "$temp" || fail "could not set up the Wine desktop"

export VORN_VIEWER_LOG="$demo/viewers.log"
rm -f "$VORN_VIEWER_LOG"
if [ -n "$headless" ]; then export VORN_VIEWER_CLOSE_AFTER=20; fi

shot() { vorn_desktop_shot "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }

arguments=(/USR demo /PWD demo /ARC FACT /QRY 4711)
say "VornDocumentFetcher.exe ${arguments[*]}"
echo "  settings file $program/VornDocumentFetcher.ini gives Host, Port, Module and Program"
(cd "$program" && exec wine VornDocumentFetcher.exe "${arguments[@]}" </dev/null \
  >"$demo/fetcher.out" 2>&1) &
fetcher=$!
alive() { kill -0 "$fetcher" 2>/dev/null; }
diagnose() {
  echo "--- last library calls"; tail -5 "$program/calls.log" 2>/dev/null || true
  echo "--- Wine's output"; tail -20 "$demo/fetcher.out" || true
} >&2

# The run takes a fraction of a second. To picture the status window mid-run, the process is
# held (SIGSTOP) once the library's call log shows it opening the first document, then let go.
if caught="$(python3 demo/demo-tools.py hold "$program/calls.log" "$fetcher" vorndmsOpenDoc 60)"
then
  sleep 0.5
  echo "  held at call $caught"
  shot status || true
  kill -CONT "$fetcher"
else
  diagnose
  fail "the fetcher opened no document"
fi

# The question: msgbox_answer waits for it and reports it, but leaves it open when asked for a
# button that a Yes/No box lacks; the picture is taken, then Yes is pressed (or you press it).
status=0
timeout 90 wine "$build/tools/msgbox_answer.exe" --timeout-ms 60000 TRYAGAIN \
  </dev/null >"$demo/question.out" 2>/dev/null || status=$?
if [ "$status" -ne 3 ]; then diagnose; fail "no question came (msgbox_answer ended with $status)"; fi
sleep 0.5
shot question
if [ -n "$headless" ]; then
  timeout 60 wine "$build/tools/msgbox_answer.exe" YES </dev/null >"$demo/answer.out" \
    2>/dev/null || fail "the question could not be answered"
else
  echo "  answer the question in the Wine desktop window (Yes shows both invoices)"
fi

# The fetcher ends once it has started the viewers; each viewer logs its start.
for _ in $(seq 1200); do alive || break; sleep 0.5; done
if alive; then diagnose; fail "the fetcher did not end"; fi
for _ in $(seq 100); do
  [ -f "$VORN_VIEWER_LOG" ] && [ "$(wc -l <"$VORN_VIEWER_LOG")" -ge 2 ] && break
  sleep 0.2
done
sleep 1
shot viewers

if [ -z "$headless" ]; then
  echo "  close the viewers' windows to end the demo"
  for _ in $(seq 1200); do
    xwininfo -root -tree 2>/dev/null | grep -q ' - Demo Viewer"' || break
    sleep 0.5
  done
fi
python3 demo/demo-tools.py report "$demo"
