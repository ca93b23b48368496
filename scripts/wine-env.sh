# Sourced: the Wine prefix of a build tree (BUILD_DIR/wineprefix), created once, and its server.
# shellcheck shell=bash
# Usage: . scripts/wine-env.sh BUILD_DIR      (vorn_wine_stop ends the server afterwards)
. "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
vorn_wine_prefix "$(cd "$1" && pwd)/wineprefix"
