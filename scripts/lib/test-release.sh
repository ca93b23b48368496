#!/usr/bin/env bash
# Tests the signed release: signs it with a throw-away certificate, verifies every signature,
# checks the MSI tables, and installs, upgrades, downgrades and uninstalls both MSIs under Wine
# in a fresh prefix. Expects a display (scripts/with-display.sh) and the win32 test tree built
# (its msgbox_answer.exe answers the installed program's message box).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD/build/release-test"
answer="$PWD/build/win32/tools/msgbox_answer.exe"
[ -f "$answer" ] || { echo "test-release: build the win32 tree first ($answer)" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$root"
mkdir -p "$root/cert"

# A self-signed code-signing certificate that lives for this run only; its password and the
# settings password below are random and never printed.
cert="$root/cert"
sign_password="$(openssl rand -hex 16)"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=VornDocumentFetcher test" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  -keyout "$cert/key.pem" -out "$cert/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/sign.p12" \
  -passout fd:3 3<<<"$sign_password"

echo "== signed release"
VORN_SIGN_PKCS12="$cert/sign.p12" VORN_SIGN_PASSWORD="$sign_password" \
  VORN_PACKAGE_BUILD="$root/tree" VORN_PACKAGE_OUT="$root/packages" \
  scripts/package.sh win32 win64 | grep -v '^             '
packages="$root/packages"

# verify FILE: the signature's digest matches the file, SHA-256, and its chain ends in ours.
verify() {
  local report
  report="$(osslsigncode verify -CAfile "$cert/cert.pem" -in "$1" 2>&1)" ||
    { printf '%s\n' "$report" >&2; fail "signature of $2 does not verify"; }
  grep -q '^Signature verification: ok' <<<"$report" || fail "$2: no verified signature"
  grep -q '^Message digest algorithm *: SHA256' <<<"$report" || fail "$2: digest is not SHA-256"
  grep -q 'Subject: /CN=VornDocumentFetcher test' <<<"$report" || fail "$2: not signed by our certificate"
  # PE files show both digests; for an MSI, osslsigncode fails its verification on a mismatch.
  ! grep -q MISMATCH <<<"$report" || fail "$2: digest does not match the file"
  local current calculated
  current="$(sed -n 's/^Current message digest *: *//p' <<<"$report" | tr -d ' ')"
  calculated="$(sed -n 's/^Calculated message digest *: *//p' <<<"$report" | tr -d ' ')"
  [ -z "$current" ] || [ "$current" = "$calculated" ] || fail "$2: digest does not match the file"
  echo "  signed    $2"
}
echo "== signatures"
mkdir -p "$root/unpacked"
for zip in "$packages"/*.zip; do
  unzip -q -o "$zip" -d "$root/unpacked/$(basename "$zip" .zip)"
done
while read -r binary; do
  verify "$binary" "${binary#"$root/unpacked/"}"
done < <(find "$root/unpacked" \( -name '*.exe' -o -name '*.dll' \) | sort)
[ "$(find "$root/unpacked" \( -name '*.exe' -o -name '*.dll' \) | wc -l)" -eq 6 ] ||
  fail "the ZIPs should hold six executables"
for msi in "$packages"/*.msi; do
  verify "$msi" "$(basename "$msi")"
  # The program inside the MSI is the signed one.
  extracted="$root/extracted/$(basename "$msi" .msi)"
  mkdir -p "$extracted"
  msiextract -C "$extracted" "$msi" >/dev/null
  verify "$(find "$extracted" -name VornDocumentFetcher.exe)" \
    "$(basename "$msi")/VornDocumentFetcher.exe"
done

# A changed byte breaks the signature: the check above does catch a file that is not as signed.
tampered="$root/unpacked/tampered.exe"
cp "$(find "$root/unpacked" -name VornDocumentFetcher.exe | head -n 1)" "$tampered"
printf 'X' | dd of="$tampered" bs=1 seek=4096 conv=notrunc status=none
! osslsigncode verify -CAfile "$cert/cert.pem" -in "$tampered" >/dev/null 2>&1 ||
  fail "a changed executable still verifies"
echo "  refused   a signed executable with one byte changed"

# shellcheck source=/dev/null
version="$(. "$root/tree-win32/packaging/msi-inputs.sh" && echo "${vorn_version:?}")"
lower="0.9.0"

# shellcheck source=packaging/msi-tables.sh
. packaging/msi-tables.sh

# check_tables MSI UPGRADE_CODE PROGRAM_FILES: version, upgrade code, folder, settings entries.
check_tables() {
  local msi="$1" name directory upgrade launch ini component
  name="$(basename "$msi")"
  [ "$(vorn_msi_property "$msi" ProductVersion)" = "$version" ] || fail "$name: ProductVersion"
  [ "$(vorn_msi_property "$msi" UpgradeCode)" = "{$2}" ] || fail "$name: UpgradeCode"
  [ "$(vorn_msi_property "$msi" ALLUSERS)" = 1 ] || fail "$name: not per machine"
  [ "$(vorn_msi_property "$msi" MsiHiddenProperties)" = PASSWORD ] || fail "$name: PASSWORD not hidden"
  # The upgrade's own properties and the settings given on the command line must reach the
  # installation's server side, each as a whole entry of the list.
  local secure secured
  secure=";$(vorn_msi_property "$msi" SecureCustomProperties);"
  for secured in WIX_UPGRADE_DETECTED WIX_DOWNGRADE_DETECTED HOST PORT ARCHIVEUSER PASSWORD \
                 MODULE PROGRAM; do
    [[ "$secure" == *";$secured;"* ]] || fail "$name: $secured is not a secure property"
  done
  directory="$(vorn_msi_table "$msi" Directory)" upgrade="$(vorn_msi_table "$msi" Upgrade)"
  launch="$(vorn_msi_table "$msi" LaunchCondition)" ini="$(vorn_msi_table "$msi" IniFile)"
  component="$(vorn_msi_table "$msi" Component)"
  grep -qxP "INSTALLDIR\t$3\tVornDocumentFetcher" <<<"$directory" ||
    fail "$name: not installed into $3\\VornDocumentFetcher"
  grep -qP "\t$version\t\t1\t\tWIX_UPGRADE_DETECTED" <<<"$upgrade" ||
    fail "$name: older versions are not upgraded"
  grep -q 'NOT WIX_DOWNGRADE_DETECTED' <<<"$launch" || fail "$name: downgrades are not refused"
  # Each settings entry's component: conditioned on its property, permanent (16).
  local key property
  for entry in Host:HOST Port:PORT UserName:ARCHIVEUSER Password:PASSWORD Module:MODULE \
               Program:PROGRAM; do
    key="${entry%%:*}" property="${entry#*:}"
    grep -qxF "$(printf 'Setting%s\tVORNDO~1.INI|VornDocumentFetcher.ini\tINSTALLDIR\tGENERAL\t%s\t[%s]\t0\tSetting%s' \
                  "$key" "$key" "$property" "$key")" <<<"$ini" || fail "$name: no settings entry for $key"
    awk -F'\t' -v c="Setting$key" -v p="$property" \
      '$1 == c && int($4 / 16) % 2 == 1 && $5 == p { found = 1 } END { exit !found }' <<<"$component" ||
      fail "$name: component Setting$key is not permanent or not conditioned on $property"
  done
  echo "  tables    $name"
}
echo "== tables"
check_tables "$packages/VornDocumentFetcher-$version-i686.msi" \
  C2C49CBD-4465-43A8-871E-627BC1144195 ProgramFilesFolder
check_tables "$packages/VornDocumentFetcher-$version-x86_64.msi" \
  8D872B65-D3E8-4BD8-8CF4-AD792815782D ProgramFiles64Folder

echo "== install, upgrade, downgrade, uninstall under Wine"
. scripts/lib/wine-prefix.sh
vorn_wine_prefix "$root/wineprefix"
trap vorn_wine_stop EXIT
settings_password="$(openssl rand -hex 12)"

# msiexec LOG ARGUMENT...: runs Wine's msiexec with a verbose log; prints its exit status,
# which the shell sees modulo 256 (1603 arrives as 67).
msiexec() {
  local log="$1" status=0
  shift
  wine msiexec "$@" /qn /l*v "$(vorn_windows_path "$log")" </dev/null >/dev/null 2>&1 || status=$?
  echo "$status"
}
# registered PRODUCT_NAME: the DisplayVersion of every registered copy of the product, in the
# registry view of the package's architecture (a 32-bit package registers in the 32-bit one).
registered() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "/reg:$bits" 2>/dev/null |
    tr -d '\r' | awk -v name="$1" '
      /^HKEY/ { shown = ""; version = "" } $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); shown = $0 }
      $1 == "DisplayVersion" { version = $3 } shown == name && version != "" { print version; shown = ""; version = "" }'
}

# lifecycle PROCESSOR PROGRAM_FILES_FOLDER: the whole cycle for one architecture's packages.
lifecycle() {
  local processor="$1" folder="$2" work="$root/run-$1" bits=32
  [ "$processor" = i686 ] || bits=64
  mkdir -p "$work"
  local current="$packages/VornDocumentFetcher-$version-$processor.msi" old
  old="$(packaging/make-msi.sh "$root/tree-$( [ "$processor" = i686 ] && echo win32 || echo win64)" \
    "$work" "$lower")"
  local dir="$WINEPREFIX/drive_c/$folder/VornDocumentFetcher"
  local ini="$dir/VornDocumentFetcher.ini" name
  name="$(vorn_msi_property "$current" ProductName)"
  [ ! -e "$dir" ] || fail "$processor: the prefix is not fresh"

  # Install the older version with some settings; user name and program are not given.
  local status
  status="$(msiexec "$work/install.log" /i "$(vorn_windows_path "$old")" HOST=archive1 PORT=4711 \
    MODULE=VIEW "PASSWORD=$settings_password")"
  [ "$status" -eq 0 ] || fail "$processor: install ended with $status"
  for file in VornDocumentFetcher.exe user-guide.md; do
    [ -f "$dir/$file" ] || fail "$processor: $file missing in $folder"
  done
  diff <(printf '[GENERAL]\r\nHost=archive1\r\nPort=4711\r\nPassword=%s\r\nModule=VIEW\r\n' \
           "$settings_password") "$ini" >/dev/null ||
    fail "$processor: the settings file is not what the properties give"
  # The password is in no log line but Wine's closing property dump, which ignores
  # MsiHiddenProperties (Windows Installer shows asterisks there).
  local leaks
  leaks="$(grep -a -F -- "$settings_password" "$work/install.log" |
           grep -a -v -c '^Property(S): PASSWORD = ' || true)"
  [ "$leaks" -eq 0 ] || fail "$processor: the password is in $leaks other line(s) of the log"
  echo "  $processor: $lower installed, settings from properties written"

  # The installed program reads them: only what was not given is missing.
  # Bounded: should the box go unanswered, the program would wait for it for ever.
  timeout 120 wine "C:\\$folder\\VornDocumentFetcher\\VornDocumentFetcher.exe" "/QRY 4711" \
    </dev/null >/dev/null 2>&1 &
  local program=$!
  wine "$answer" OK >"$work/box.out" 2>"$work/box.err" </dev/null || true
  wait "$program" || true
  grep -qxF 'PROMPT: Username not found \r\nProgram path not found \r\n' <(tr -d '\r' <"$work/box.out") ||
    { cat "$work/box.out" "$work/box.err" >&2; fail "$processor: the installed program's missing list"; }
  echo "  $processor: the installed program misses only the user name and the program"

  # The administrator adds a line by hand; an upgrade without properties keeps the file as is.
  printf 'Program=C:\\Viewer\\view.exe\r\n' >>"$ini"
  cp "$ini" "$work/settings.before"
  status="$(msiexec "$work/upgrade.log" /i "$(vorn_windows_path "$current")")"
  [ "$status" -eq 0 ] || fail "$processor: upgrade ended with $status"
  cmp -s "$work/settings.before" "$ini" || fail "$processor: the upgrade changed the settings file"
  [ "$(registered "$name")" = "$version" ] || fail "$processor: after the upgrade: $(registered "$name")"
  echo "  $processor: upgraded to $version, settings file untouched"

  # A downgrade is refused (1603) and leaves the newer version in place.
  status="$(msiexec "$work/downgrade.log" /i "$(vorn_windows_path "$old")")"
  [ "$status" -eq $((1603 % 256)) ] || fail "$processor: downgrade ended with $status, not 1603"
  [ "$(registered "$name")" = "$version" ] || fail "$processor: after the downgrade: $(registered "$name")"
  echo "  $processor: downgrade to $lower refused"

  # Uninstall removes the program and its registration and leaves the settings file.
  status="$(msiexec "$work/uninstall.log" /x "$(vorn_windows_path "$current")")"
  [ "$status" -eq 0 ] || fail "$processor: uninstall ended with $status"
  [ -z "$(registered "$name")" ] || fail "$processor: still registered after uninstall"
  [ "$(cd "$dir" && ls)" = VornDocumentFetcher.ini ] || fail "$processor: left: $(cd "$dir" && ls)"
  cmp -s "$work/settings.before" "$ini" || fail "$processor: uninstall changed the settings file"
  echo "  $processor: uninstalled, settings file left as it was"
  # The logs hold the test password (see above); they are not kept.
  rm -f "$work"/*.log
}
lifecycle i686 "Program Files (x86)"
lifecycle x86_64 "Program Files"
echo "release: PASS"
