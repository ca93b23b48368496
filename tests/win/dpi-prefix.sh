#!/usr/bin/env bash
# A second Wine prefix whose screen has another DPI, for CTest's fixture of that name.
#
# Usage: dpi-prefix.sh setup PREFIX DPI      create it once, set the DPI, start its server
#        dpi-prefix.sh run PREFIX COMMAND... run COMMAND with WINEPREFIX=PREFIX
#        dpi-prefix.sh stop PREFIX           stop the server that setup started
set -euo pipefail
action="$1" prefix="$2"
shift 2
# shellcheck source=scripts/lib/wine-prefix.sh
. "$(dirname "$0")/../../scripts/lib/wine-prefix.sh"

case "$action" in
  setup) vorn_wine_prefix "$prefix" "$1" ;;
  run) vorn_wine_env "$prefix"; exec "$@" ;;
  stop) vorn_wine_env "$prefix"; vorn_wine_stop ;;
  *) echo "usage: dpi-prefix.sh setup|run|stop PREFIX ..." >&2; exit 1 ;;
esac
