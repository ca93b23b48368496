#!/usr/bin/env bash
# Builds the release packages: per architecture a user ZIP (the program, its sample settings,
# the user guide and its pictures), a developer ZIP (local archive library, demo viewer, sample
# archive) and a Windows Installer package (packaging/make-msi.sh), signed when a certificate is
# given.
#
# Usage: scripts/package.sh [PRESET...]          packages of win32 (i686) and win64 (x86_64)
#        scripts/package.sh --check [PRESET...]  builds each twice from clean and compares
#
# The ZIPs land in build/packages (VORN_PACKAGE_OUT). The trees are build/package-<preset>
# (VORN_PACKAGE_BUILD; --check uses <it>-a and <it>-b, made anew). File times in the ZIPs are
# the last commit's time, SOURCE_DATE_EPOCH, so two builds of one commit give the same bytes.
# A tree is configured by the CMake preset package-<preset> (no tests, no benchmarks).
#
# Signing (docs/deployment.md): VORN_SIGN_PKCS12 names a PKCS#12 file holding the code-signing
# certificate and its key, VORN_SIGN_PASSWORD is its password, VORN_SIGN_TIMESTAMP_URL the
# time-stamp server; VORN_SIGN_NO_TIMESTAMP=1 signs without one (test signatures only). The
# executables are signed before they are zipped, the MSIs after they are made. --check never
# signs: it compares what the build alone makes. Beside the packages, product-codes.txt names
# each MSI's ProductCode and UpgradeCode, read from the MSI itself.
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

scripts/lib/install-deps.sh
# The MSI reader (tables, properties) and the inputs of a tree.
msi_tool() { /usr/bin/python3 packaging/msi.py "$@"; }
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
# ZIP entries carry local times: one zone for every build.
export TZ=UTC

# The executables that are signed, relative to a release tree.
signed_binaries=(app/win32/VornDocumentFetcher.exe localarchive/vorndmsclntlib.dll
                 demo/VornDemoViewer.exe)

# compile PRESET DIR: configures (preset package-PRESET) and builds the release tree.
compile() {
  cmake --preset "package-$1" -B "$2" >/dev/null
  cmake --build "$2" -j "$(nproc)" >/dev/null
}
# make_zips DIR: has CPack make the tree's two ZIPs.
make_zips() {
  rm -rf "$1/packages"
  (cd "$1" && cpack -G ZIP >/dev/null)
}

# sign FILE: an Authenticode signature with a SHA-256 digest, in place. The password reaches
# osslsigncode through a descriptor, never on its command line.
sign() {
  local options=(-pkcs12 "$VORN_SIGN_PKCS12" -readpass /dev/fd/3 -h sha256 -n "$product_name")
  [ -n "$no_timestamp" ] || options+=(-ts "$VORN_SIGN_TIMESTAMP_URL")
  osslsigncode sign "${options[@]}" -in "$1" -out "$1.signed" >/dev/null 3<<<"$VORN_SIGN_PASSWORD"
  mv "$1.signed" "$1"
}

if [ -z "$check" ]; then
  signing=""
  if [ -n "${VORN_SIGN_PKCS12:-}" ]; then
    [ -n "${VORN_SIGN_PASSWORD+set}" ] || { echo "package: VORN_SIGN_PASSWORD is not set" >&2; exit 1; }
    # A signature without a time stamp stops being valid when the certificate expires.
    no_timestamp=""
    if [ -z "${VORN_SIGN_TIMESTAMP_URL:-}" ]; then
      if [ "${VORN_SIGN_NO_TIMESTAMP:-}" = 1 ]; then
        no_timestamp=1
        echo "package: VORN_SIGN_NO_TIMESTAMP=1: signing without a time stamp"
      else
        echo "package: set VORN_SIGN_TIMESTAMP_URL to the certificate authority's time-stamp server" \
             "(or VORN_SIGN_NO_TIMESTAMP=1 for signatures that may expire with the certificate)" >&2
        exit 1
      fi
    fi
    signing=1
  else
    echo "package: VORN_SIGN_PKCS12 is not set: the release is unsigned"
  fi
  mkdir -p "$out"
  made=()
  for preset in "${presets[@]}"; do
    echo "== $preset"
    tree="$base-$preset"
    # Signed files from an earlier run are made anew, so that only this run's build is signed.
    for file in "${signed_binaries[@]}"; do rm -f "${tree:?}/$file"; done
    compile "$preset" "$tree"
    if [ -n "$signing" ]; then
      # shellcheck source=/dev/null
      product_name="$(msi_tool input "$tree/packaging/msi-inputs.json" product_name)"
      for file in "${signed_binaries[@]}"; do sign "$tree/$file"; done
    fi
    make_zips "$tree"
    cp "$tree"/packages/*.zip "$out/"
    msi="$(packaging/make-msi.sh "$tree" "$tree/packages")"
    [ -z "$signing" ] || sign "$msi"
    cp "$msi" "$out/"
    made+=("$out/$(basename "$msi")")
  done
  # Generated from the packages, so that it cannot go stale: the detection rule of Intune and
  # ConfigMgr, and the code an uninstall names.
  {
    printf '# package\tProductVersion\tProductCode\tUpgradeCode\n'
    for msi in "${made[@]}"; do
      printf '%s\t%s\t%s\t%s\n' "$(basename "$msi")" "$(msi_tool property "$msi" ProductVersion)" \
        "$(msi_tool property "$msi" ProductCode)" "$(msi_tool property "$msi" UpgradeCode)"
    done
  } >"$out/product-codes.txt"
  echo "== packages (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH${signing:+, signed})"
  for package in "$out"/*.zip "$out"/*.msi; do
    printf '%9d  %s\n' "$(stat -c %s "$package")" "$package"
    case "$package" in
      *.zip) unzip -Z1 "$package" | grep -v '/$' | sed 's/^/             /' ;;
      *.msi) msi_tool rows "$package" File | cut -f3 | sed 's/^.*|//; s/^/             /' ;;
    esac
  done
  sed 's/^/  /' "$out/product-codes.txt"
  exit 0
fi

# Two trees at different paths, each from nothing: any build path, time stamp or order that
# leaks into an executable, a ZIP or an MSI makes them differ.
status=0
for preset in "${presets[@]}"; do
  a="$base-$preset-a" b="$base-$preset-b"
  rm -rf "$a" "$b"
  echo "== $preset: two clean builds"
  for tree in "$a" "$b"; do
    compile "$preset" "$tree"
    make_zips "$tree"
    packaging/make-msi.sh "$tree" "$tree/packages" >/dev/null
  done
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
             \( -name '*.exe' -o -name '*.dll' -o -name '*.a' -o -name '*.res' -o -name '*.zip' \
                -o -name '*.msi' \) \
             -print | sort)
  [ "$compared" -gt 0 ] || { echo "  nothing was built" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "package: reproducible" || echo "package: builds differ" >&2
exit "$status"
