#!/usr/bin/env bash
# Builds the release packages: per architecture a user ZIP (the program, its sample settings,
# the user guide) and a developer ZIP (local archive library, demo viewer, sample archive).
#
# Usage: scripts/package.sh [PRESET...]          packages of win32 (i686) and win64 (x86_64)
#        scripts/package.sh --check [PRESET...]  builds each twice from clean and compares
#
# The ZIPs land in build/packages (VORN_PACKAGE_OUT). The trees are build/package-<preset>
# (VORN_PACKAGE_BUILD; --check uses <it>-a and <it>-b, made anew). File times in the ZIPs are
# the last commit's time, SOURCE_DATE_EPOCH, so two builds of one commit give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

check=""
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(win32 win64)
base="${VORN_PACKAGE_BUILD:-build/package}"
out="${VORN_PACKAGE_OUT:-build/packages}"

scripts/install-deps.sh
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
# ZIP entries carry local times: one zone for every build.
export TZ=UTC

# build PRESET DIR: configures and builds the release tree, then has CPack make its two ZIPs.
build() {
  cmake --preset "$1" -B "$2" -DVORN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$2" -j "$(nproc)" >/dev/null
  rm -rf "$2/packages"
  (cd "$2" && cpack -G ZIP >/dev/null)
}

if [ -z "$check" ]; then
  mkdir -p "$out"
  for preset in "${presets[@]}"; do
    echo "== $preset"
    build "$preset" "$base-$preset"
    cp "$base-$preset"/packages/*.zip "$out/"
  done
  echo "== packages (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  for zip in "$out"/*.zip; do
    printf '%9d  %s\n' "$(stat -c %s "$zip")" "$zip"
    unzip -Z1 "$zip" | grep -v '/$' | sed 's/^/             /'
  done
  exit 0
fi

# Two trees at different paths, each from nothing: any build path, time stamp or order that
# leaks into an executable or a ZIP makes them differ.
status=0
for preset in "${presets[@]}"; do
  a="$base-$preset-a" b="$base-$preset-b"
  rm -rf "$a" "$b"
  echo "== $preset: two clean builds"
  build "$preset" "$a"
  build "$preset" "$b"
  compared=0
  while read -r file; do
    compared=$((compared + 1))
    if cmp -s "$a/$file" "$b/$file"; then
      printf '  same      %9d  %s\n' "$(stat -c %s "$a/$file")" "$file"
    else
      printf '  DIFFERENT            %s\n' "$file"
      status=1
    fi
  done < <(cd "$a" && find app localarchive demo packages -name _CPack_Packages -prune -o \
             \( -name '*.exe' -o -name '*.dll' -o -name '*.a' -o -name '*.res' -o -name '*.zip' \) \
             -print | sort)
  [ "$compared" -gt 0 ] || { echo "  nothing was built" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "package: reproducible" || echo "package: builds differ" >&2
exit "$status"
