#!/usr/bin/env bash
# Runs a command, and every Wine process it starts, under a generated Unix locale: Wine then
# gives those processes that locale's ANSI code page (ru_RU.UTF-8: 1251).
# Usage: scripts/lib/in-locale.sh LOCALE COMMAND...
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '4p' "$0" >&2
  exit 2
fi
# shellcheck source=scripts/lib/wine-prefix.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
vorn_in_locale "$@"
