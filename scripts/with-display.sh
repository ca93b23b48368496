#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a fresh Xvfb when there is none.
# Wine must meet the display from its very first process: services started without one leave
# every later message box failing.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
