#!/usr/bin/env bash
# Takes a picture of the program: runs the built VornDocumentFetcher.exe in a Wine virtual
# desktop on Xvfb and saves the screen as a PNG under build/screenshots/. Builds nothing.
#
# Usage: scripts/screenshot.sh [-b BUILD_DIR] [-d DPI] [-w SECONDS] [-o NAME] [ARGUMENT TEXT]
#
#   -b  build tree holding app/win32/VornDocumentFetcher.exe (default build/win32)
#   -d  the screen's dots per inch (default 96)
#   -w  seconds to wait before the picture is taken (default 3)
#   -o  file name without .png (default window-<DPI>dpi)
#
# The argument text goes to the program word by word, so runs of blanks in it become one space.
# The picture is taken in a Wine prefix of its own (BUILD_DIR/wineprefix-screenshot), whose
# server is stopped afterwards, ending the program whatever it was doing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/win32 dpi=96 wait=3 name=""
while getopts "b:d:w:o:" option; do
  case "$option" in
    b) build="$OPTARG" ;;
    d) dpi="$OPTARG" ;;
    w) wait="$OPTARG" ;;
    o) name="$OPTARG" ;;
    *) sed -n '5,12p' "$0" >&2; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
arguments="${*:-}"
name="${name:-window-${dpi}dpi}"

exe="$build/app/win32/VornDocumentFetcher.exe"
[ -f "$exe" ] || { echo "screenshot: $exe not found; build it first" >&2; exit 1; }
mkdir -p build/screenshots
out="$PWD/build/screenshots/$name.png"

# A screen of its own, exactly the virtual desktop's size, so the root window is the desktop.
if [ -z "${VORN_SCREENSHOT_XVFB:-}" ]; then
  VORN_SCREENSHOT_XVFB=1 exec scripts/lib/with-display.sh -n -s 800x600 "$0" \
    -b "$build" -d "$dpi" -w "$wait" -o "$name" ${arguments:+"$arguments"}
fi

. scripts/lib/wine-prefix.sh
trap vorn_wine_stop EXIT
vorn_wine_prefix "$(cd "$build" && pwd)/wineprefix-screenshot" "$dpi"

exe_windows="$(vorn_windows_path "$(cd "$(dirname "$exe")" && pwd)/VornDocumentFetcher.exe")"
set -f
# shellcheck disable=SC2086 # word by word, as documented
wine explorer /desktop=vorn,800x600 "$exe_windows" $arguments </dev/null >/dev/null 2>&1 &
set +f
sleep "$wait"
import -window root "$out"
echo "$out"
