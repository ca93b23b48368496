#!/usr/bin/env bash
# The user guide's pictures: the status window and each message box as the built program draws
# them under Wine, every picture checked for the text the guide gives it. Builds nothing.
#
# Usage: scripts/screenshot.sh [-b BUILD_DIR] [-d DPI] [-o FOLDER]
#
#   -b  build tree holding the program, the local archive library and msgbox_answer.exe
#       (default build/win32)
#   -d  the screen's dots per inch (default 96)
#   -o  where the PNGs go (default BUILD_DIR/pictures); -o docs/pictures renews the guide's
#
# It runs on an Xvfb of its own, in a Wine prefix of its own (BUILD_DIR/wineprefix-screenshot),
# each picture from a run of the program against the demo's sample archive.
set -euo pipefail
cd "$(dirname "$0")/.."
# A screen of its own, the virtual desktop's size: nothing else is on it.
[ "${VORN_DISPLAY_OF:-}" = "$0" ] || exec scripts/lib/with-display.sh -n -s 640x480 "$0" "$@"

build=build/win32 dpi=96 out=""
while getopts "b:d:o:" option; do
  case "$option" in
    b) build="$OPTARG" ;;
    d) dpi="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) sed -n '5,10p' "$0" >&2; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
build="$(cd "$build" && pwd)"
out="${out:-$build/pictures}"
fail() { echo "screenshot: $*" >&2; exit 1; }
exe="$build/app/win32/VornDocumentFetcher.exe" dll="$build/localarchive/vorndmsclntlib.dll"
answer="$build/tools/msgbox_answer.exe"
for file in "$exe" "$dll" "$answer"; do
  [ -f "$file" ] || fail "$file not found; build the tree first"
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

. scripts/lib/wine-prefix.sh
. scripts/lib/wine-desktop.sh
work="$build/screenshot-runs"
rm -rf "$work"
mkdir -p "$work/base" "$work/temp"
trap vorn_wine_stop EXIT
vorn_wine_prefix "$build/wineprefix-screenshot" "$dpi"
vorn_wine_desktop 640x480 "$work/temp" || fail "could not set up the Wine desktop"

# The program folder every run starts from: the demo's settings and sample archive. No viewer
# is ever started: the question is answered No, and the viewer's path names no file.
cp "$exe" "$dll" "$work/base/"
python3 demo/make-sample-archive.py "$work/base/archives" >/dev/null
viewer='C:\Viewer\view.exe'
settings="$(sed '/^;/d' demo/ini/VornDocumentFetcher.ini.in)"
printf '%s\n' "${settings//@VIEWER@/"$viewer"}" | sed 's/$/\r/' >"$work/base/VornDocumentFetcher.ini"
sed '/^;/d; s/$/\r/' demo/ini/vorndmsclntlib.ini.in >"$work/base/vorndmsclntlib.ini"

# run NAME ARGUMENT...: starts the program in a copy of the base folder, in the background.
# Before it, $without names a file to leave out and $faults lines to add to the library's
# settings.
run() {
  local name="$1"
  shift
  folder="$work/$name"
  cp -r "$work/base" "$folder"
  [ -z "${without:-}" ] || rm "$folder/$without"
  [ -z "${faults:-}" ] || printf '%s\r\n' "$faults" >>"$folder/vorndmsclntlib.ini"
  without="" faults=""
  (cd "$folder" && exec wine VornDocumentFetcher.exe "$@" </dev/null >"$folder/wine.out" 2>&1) &
  fetcher=$!
}

# picture NAME PROMPT BUTTON: waits for the box, checks that its prompt begins with PROMPT (as
# msgbox_answer escapes it), takes the picture of it and of the program's window behind it,
# then presses BUTTON.
picture() {
  local status=0 report shown
  # Asked for a button no box has, msgbox_answer reports the box and leaves it open.
  report="$(timeout 60 wine "$answer" --timeout-ms 30000 ABORT </dev/null 2>/dev/null)" ||
    status=$?
  [ "$status" -eq 3 ] || fail "$1: no box came (msgbox_answer ended with $status)"
  shown="$(sed -n 's/^PROMPT: //p' <<<"$report" | tr -d '\r')"
  [[ "$shown" == "$2"* ]] || fail "$1: the box says '$shown', not '$2...'"
  shot "$1"
  timeout 60 wine "$answer" --timeout-ms 10000 "$3" </dev/null >/dev/null 2>&1 ||
    fail "$1: the box could not be answered with $3"
}

# text GROUP NAME: a text of the tests' copy of the program's texts; text missing: the missing
# list with nothing given, its line breaks as the escapes \r\n that msgbox_answer reports.
text() {
  python3 - tests/support/texts.json "$@" <<'PYTHON'
import json, sys
texts = json.load(open(sys.argv[1], encoding="utf-8"))
sys.stdout.reconfigure(encoding="utf-8")
if sys.argv[2] == "missing":
    print("".join(line + "\\r\\n" for entry in texts["missing"] for line in entry.values()),
          end="")
else:
    print(texts[sys.argv[2]][sys.argv[3]], end="")
PYTHON
}
# Read before the first run, so that a text not found stops the script (set -e) instead of
# being looked for as an empty prefix, which every prompt has.
opening_documents="$(text status OD)"
question="2$(text notices QuestionTail)"
all_missing="$(text missing)"
nothing_found="$(text notices NothingFound)"
not_loaded="$(text failures NotLoaded)"
port_not_number="$(text failures PortNotNumber)"
library="$(text failures Library)"
crashed_in="$(text failures CrashedIn)"

# shot NAME: the desktop, trimmed to the windows on it.
shot() {
  sleep 0.5
  vorn_desktop_shot "$work/$1.raw.png"
  convert "$work/$1.raw.png" -trim +repage -strip "$out/$1.png"
  echo "$out/$1.png"
}

# finish: the program ends, any box left answered OK.
finish() {
  local _
  for _ in $(seq 60); do
    kill -0 "$fetcher" 2>/dev/null || return 0
    timeout 10 wine "$answer" --timeout-ms 500 OK </dev/null >/dev/null 2>&1 || true
  done
  fail "the program did not end ($folder)"
}

# The status window mid-run: the process is held (SIGSTOP) once the library's call log shows it
# opening the first document; then the question, answered No.
run status /USR demo /PWD demo /ARC FACT /QRY 4711
held="$(python3 demo/demo-tools.py hold "$folder/calls.log" "$fetcher" vorndmsOpenDoc 60)" ||
  fail "status: the program opened no document"
[[ "$held" == *"| $opening_documents | 5" ]] || fail "status: held at $held"
shot status
kill -CONT "$fetcher"
picture box-question "$question" NO
finish

# Without its settings file and switches, every value is missing: the whole list.
without=VornDocumentFetcher.ini
run box-missing
picture box-missing "$all_missing" OK
finish

run box-library /USR demo /PWD demo /ARC FACT /QRY 4711 /PRT 4001
picture box-library 'The archive server could not be reached' OK
finish

# The usual "nothing": a search that matched no document, the run through to its last step.
run box-nothing /USR demo /PWD demo /ARC FACT /QRY 9999
picture box-nothing "$nothing_found" OK
finish

without=vorndmsclntlib.dll
run box-not-loaded /USR demo /PWD demo /ARC FACT /QRY 4711
picture box-not-loaded "$not_loaded" OK
finish

run box-port /USR demo /PWD demo /ARC FACT /QRY 4711 /PRT 40x0
picture box-port "$port_not_number" OK
finish

run box-report /USR demo /PWD demo /ARC FACT /QRY "1001=4713,25=l'hiver" /PRG 'C:\Viewer\gone.exe'
picture box-report 'Function: GetVornArchiveImage\r\nNumber: 2\r\nDescription: ' OK
finish

faults="vorndmsOpenDoc.Crash=1"
run box-crash /USR demo /PWD demo /ARC FACT /QRY 4711
picture box-crash "Function: GetVornArchiveImage\\r\\nNumber: -1073741819\\r\\nDescription: \
$library${crashed_in}vorndmsOpenDoc." OK
finish
