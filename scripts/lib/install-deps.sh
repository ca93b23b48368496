#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail

# fonts-wine: Wine's own fonts; without them its caption buttons draw as letters.
# gir1.2-libmsi-1.0, python3-gi: libmsi for Debian's /usr/bin/python3 (packaging/msi.py).
packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy googletest
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
          binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
          wine wine32:i386 wine64 fonts-wine xvfb xauth x11-utils imagemagick zip unzip python3 git
          libbenchmark-dev hyperfine time wixl msitools faketime osslsigncode openssl shellcheck
          locales gir1.2-libmsi-1.0 python3-gi)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The locales of tests/wine-locales.txt: Wine gives a process the ANSI code page of its locale.
wanted_locales=()
while read -r name _; do
  [ -n "$name" ] && [ "${name:0:1}" != "#" ] && wanted_locales+=("$name")
done <"$(dirname "$0")/../../tests/wine-locales.txt"
# vorn_locale_generated: the one check of a generated locale, shared with the Wine harness.
# shellcheck source=scripts/lib/wine-prefix.sh
. "$(dirname "$0")/wine-prefix.sh"
missing_locales=()
for l in "${wanted_locales[@]}"; do
  vorn_locale_generated "$l" || missing_locales+=("$l")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

line="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Missing Debian packages. As root, run:" >&2
    echo "  $line" >&2
  fi
  if [ ${#missing_locales[@]} -ne 0 ]; then
    echo "Missing locales: ${missing_locales[*]}. As root, enable them in /etc/locale.gen" \
      "and run locale-gen." >&2
  fi
  exit 1
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  dpkg --add-architecture i386
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_locales[@]} -ne 0 ]; then
  echo "Generating locales: ${missing_locales[*]}"
  # Debian's locale-gen builds what /etc/locale.gen enables: each line "NAME CHARMAP", its
  # commented-out form in the file uncommented, or added when the file lacks it.
  touch /etc/locale.gen
  for l in "${missing_locales[@]}"; do
    entry="$l ${l#*.}"
    if ! grep -qxF "$entry" /etc/locale.gen; then
      if grep -qE "^# *${entry//./\\.}\$" /etc/locale.gen; then
        sed -i -E "s/^# *(${entry//./\\.})\$/\\1/" /etc/locale.gen
      else
        echo "$entry" >>/etc/locale.gen
      fi
    fi
  done
  locale-gen
  for l in "${missing_locales[@]}"; do
    vorn_locale_generated "$l" || { echo "locale-gen did not make $l" >&2; exit 1; }
  done
fi
