#!/usr/bin/env bash
# objdump (VORN_OBJDUMP) with the imported DLLs' names left out of its output: an import list the
# PE check could not read must not pass for one of Windows' DLLs alone.
set -euo pipefail
"$VORN_OBJDUMP" "$@" | grep -v "DLL Name:"
