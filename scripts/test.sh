#!/usr/bin/env bash
# Runs every test: the native core under sanitizers, then both Windows builds under Wine. Every
# suite runs to its end; the last line counts the suites, "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/lib/install-deps.sh
# shellcheck source=scripts/lib/suites.sh
. scripts/lib/suites.sh

jobs="$(nproc)"
cmake --preset native >/dev/null
suite "native build" cmake --build --preset native -j "$jobs"
suite "native tests" ctest --preset native

for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  suite "$preset build" cmake --build --preset "$preset" -j "$jobs"
done
# Formatting, the layers, shellcheck, and clang-tidy over what the native and win32 trees compile.
suite lint scripts/lint.sh build/native build/win32

# Both Windows trees share one prefix; GUI tests need a display, Xvfb when there is none. A test
# that passes only on its retry is listed at the end.
suite "Wine tests" scripts/lib/with-display.sh scripts/lib/wine-tests.sh win32 win64

# The user guide's pictures, drawn anew by the program and compared with docs/pictures (~1 min).
suite pictures python3 tests/pictures/test-pictures.py build/win32

# Release builds are reproducible: each architecture built twice from clean, every executable,
# static library and ZIP compared byte for byte (about 15 s each).
suite reproducibility scripts/package.sh --check win32 win64
# Each Windows Installer rule of packaging/msi_rules.py fires on a package broken for it (with the
# other rules it names, where the fault cannot be made alone); the package code follows every
# input, the ProductCode the version (a few seconds).
suite "MSI rules" /usr/bin/python3 tests/packaging/test_msi.py build/package-win32-a build/package-win64-a

# The signed release: signatures verified with a throw-away certificate, the MSI tables, and the
# install cycle of both MSIs in a fresh Wine prefix, each step a named test (~75 s).
suite release scripts/lib/with-display.sh tests/release/test-release.sh
# Its steps whose checks a good package never trips, each shown to fail on a package broken for
# it: the i686 package unsigned, in a prefix of its own (~50 s).
suite "release self-test" scripts/lib/with-display.sh tests/release/test-release.sh --self-test

# Bounded fuzzing of the inputs the program does not control: about a minute per target.
suite fuzzing scripts/fuzz.sh

suites_end
