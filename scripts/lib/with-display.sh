#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a fresh Xvfb when there is none.
#
# Usage: scripts/lib/with-display.sh [-s WIDTHxHEIGHT] [-n] COMMAND...
#   -s  the screen size of a fresh Xvfb (default 1280x1024)
#   -n  a fresh Xvfb even when there is a display: pictures of a screen of known size
#
# Wine must meet the display from its very first process: services started without one leave
# every later message box failing.
#
# The one way a script gets its display: it runs itself again through this, unless the display
# was made for it already (VORN_DISPLAY_OF names the command it was made for):
#   [ "${VORN_DISPLAY_OF:-}" = "$0" ] || exec scripts/lib/with-display.sh [-s ...] [-n] "$0" "$@"
set -euo pipefail
screen=1280x1024 fresh=""
while getopts "s:n" option; do
  case "$option" in
    s) screen="$OPTARG" ;;
    n) fresh=1 ;;
    *) sed -n '4,6p' "$0" >&2; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
export VORN_DISPLAY_OF="$1"
if [ -n "${DISPLAY:-}" ] && [ -z "$fresh" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 ${screen}x24" "$@"
