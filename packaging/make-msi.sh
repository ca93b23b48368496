#!/usr/bin/env bash
# Builds the Windows Installer package of one release tree with packaging/msi.py, under the
# tree's time: the summary's and the cabinet's times are SOURCE_DATE_EPOCH (else 0) in UTC, so
# the same inputs give the same bytes, and the package code is derived from those bytes.
#
# Usage: packaging/make-msi.sh BUILD_DIR OUT_DIR [VERSION]
#
# BUILD_DIR is a configured and built Windows tree; its packaging/msi-inputs.json (written by
# Packaging.cmake) names the product, its maker, its version, the files and the settings.
# VERSION, when given, replaces the tree's version (tests build packages of other versions from
# the same files). Prints the path of the package it made.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
epoch="${SOURCE_DATE_EPOCH:-0}"
exec env TZ=UTC faketime -f "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" \
  /usr/bin/python3 "$here/msi.py" build "$1/packaging/msi-inputs.json" "$2" ${3:+"$3"}
