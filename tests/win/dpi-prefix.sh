#!/usr/bin/env bash
# A second Wine prefix whose screen has another DPI (HKCU\Control Panel\Desktop LogPixels).
#
# Usage: dpi-prefix.sh setup PREFIX DPI      create it once, set the DPI, start its server
#        dpi-prefix.sh run PREFIX COMMAND... run COMMAND with WINEPREFIX=PREFIX
#        dpi-prefix.sh stop PREFIX           stop the server that setup started
set -euo pipefail
action="$1" prefix="$2"
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

case "$action" in
  setup)
    dpi="$1"
    # Nothing started here may hold on to CTest's output pipe: all output goes to /dev/null.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i </dev/null >/dev/null 2>&1 || true
      wineserver -w </dev/null >/dev/null 2>&1
    fi
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      </dev/null >/dev/null 2>&1
    # Background services start now, not from a test whose output CTest waits on.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  run) exec "$@" ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: dpi-prefix.sh setup|run|stop PREFIX ..." >&2; exit 1 ;;
esac
