#!/usr/bin/env bash
# Tests the signed release: signs it with a throw-away certificate, verifies every signature,
# checks the MSI tables (with the Windows Installer rules Wine does not apply), and installs,
# upgrades (with and without a property), repairs, downgrades and uninstalls both MSIs under
# Wine in a fresh prefix. Expects a display (scripts/lib/with-display.sh) and the win32 test tree built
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
# Signing without a time-stamp server is refused unless asked for; this test has no network.
if VORN_SIGN_PKCS12="$cert/sign.p12" VORN_SIGN_PASSWORD="$sign_password" VORN_SIGN_TIMESTAMP_URL='' \
     VORN_PACKAGE_BUILD="$root/tree" VORN_PACKAGE_OUT="$root/packages" \
     scripts/package.sh win32 >/dev/null 2>"$root/no-timestamp.err"; then
  fail "signing without a time stamp was not refused"
fi
grep -q 'set VORN_SIGN_TIMESTAMP_URL' "$root/no-timestamp.err" || fail "the refusal does not say what to set"
echo "  refused   signing without a time-stamp server or VORN_SIGN_NO_TIMESTAMP=1"
VORN_SIGN_PKCS12="$cert/sign.p12" VORN_SIGN_PASSWORD="$sign_password" VORN_SIGN_NO_TIMESTAMP=1 \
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
# The guide's pictures: every one of docs/pictures in a pictures folder beside the guide, in
# each user ZIP and MSI, and installed there.
pictures=()
for picture in docs/pictures/*.png; do pictures+=("$(basename "$picture")"); done
for zip in "$packages"/VornDocumentFetcher-[0-9]*.zip; do
  unpacked="$root/unpacked/$(basename "$zip" .zip)/$(basename "$zip" .zip)"
  [ -f "$unpacked/user-guide.md" ] || fail "$(basename "$zip"): no user guide"
  for picture in "${pictures[@]}"; do
    cmp -s "docs/pictures/$picture" "$unpacked/pictures/$picture" ||
      fail "$(basename "$zip"): pictures/$picture is not the guide's"
  done
  echo "  pictures  $(basename "$zip"): ${#pictures[@]} beside the guide"
done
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
lower="0.9.0" between="0.9.5"

# shellcheck source=packaging/msi-tables.sh
. packaging/msi-tables.sh

# check_tables MSI UPGRADE_CODE PROGRAM_FILES: version, upgrade code, folder, settings entries,
# the Programs and Features entry, and the Windows Installer rules that Wine does not apply.
check_tables() {
  local msi="$1" name directory upgrade launch ini file registry custom sequence
  name="$(basename "$msi")"
  [ "$(vorn_msi_property "$msi" ProductVersion)" = "$version" ] || fail "$name: ProductVersion"
  [ "$(vorn_msi_property "$msi" UpgradeCode)" = "{$2}" ] || fail "$name: UpgradeCode"
  [ "$(vorn_msi_property "$msi" ALLUSERS)" = 1 ] || fail "$name: not per machine"
  [ "$(vorn_msi_property "$msi" MsiHiddenProperties)" = PASSWORD ] || fail "$name: PASSWORD not hidden"
  [ "$(vorn_msi_property "$msi" ARPNOMODIFY)" = 1 ] || fail "$name: offers a modify button"
  [ -z "$(vorn_msi_property "$msi" ARPNOREPAIR)" ] || fail "$name: offers no repair"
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
  file="$(vorn_msi_table "$msi" File)" registry="$(vorn_msi_table "$msi" Registry)"
  custom="$(vorn_msi_table "$msi" CustomAction)" sequence="$(vorn_msi_table "$msi" InstallExecuteSequence)"
  grep -qxP "INSTALLDIR\t$3\tVORNDO~1\|VornDocumentFetcher" <<<"$directory" ||
    fail "$name: not installed into $3\\VornDocumentFetcher"
  grep -qxP 'PICTURES\tINSTALLDIR\tpictures' <<<"$directory" ||
    fail "$name: the guide's pictures have no folder beside it"
  grep -qP "\t$version\t\t1\t\tWIX_UPGRADE_DETECTED" <<<"$upgrade" ||
    fail "$name: older versions are not upgraded"
  grep -q 'NOT WIX_DOWNGRADE_DETECTED' <<<"$launch" || fail "$name: downgrades are not refused"
  grep -qxP 'ALLUSERS AND NOT MSIINSTALLPERUSER\t.*for all users.*' <<<"$launch" ||
    fail "$name: a per-user install is not refused"
  # The program's version is the build's one version, in the form of its version resource.
  grep -qP "^VornDocumentFetcher\.exe\tProgram\t[^\t]*\t\d+\t$version\.0\t1033\t" <<<"$file" ||
    fail "$name: the program's File row does not carry version $version.0, language 1033"
  grep -qP '\t2\tSoftware\\VornArchive\\VornDocumentFetcher\tInstallDir\t\[INSTALLDIR\]\tProgram$' \
    <<<"$registry" || fail "$name: no InstallDir value"
  # ARPINSTALLLOCATION is set after costing (the folder is known) and before RegisterProduct.
  grep -qxP 'SetInstallLocation\t51\tARPINSTALLLOCATION\t\[INSTALLDIR\]\t' <<<"$custom" ||
    fail "$name: ARPINSTALLLOCATION is not set to the install folder"
  awk -F'\t' '$1 == "CostFinalize" { c = $3 } $1 == "SetInstallLocation" { s = $3 }
               $1 == "RegisterProduct" { r = $3 } END { exit !(c < s && s < r) }' <<<"$sequence" ||
    fail "$name: ARPINSTALLLOCATION is set out of order"
  [ "$(vorn_msi_property "$msi" ARPPRODUCTICON)" = VornDocumentFetcher.ico ] ||
    fail "$name: no ARPPRODUCTICON"
  # Exporting a table of streams writes them into Icon/ of the current folder: not the source tree.
  (cd "$root" && vorn_msi_table "$msi" Icon) | grep -qP '^VornDocumentFetcher\.ico\t' ||
    fail "$name: no product icon"
  # An upgrade finds the installed folder in InstallDir, in the package's registry view.
  local locator=0
  [ "$3" = ProgramFilesFolder ] || locator=16
  vorn_msi_table "$msi" RegLocator |
    grep -qxP "InstalledFolder\\t2\\tSoftware\\\\VornArchive\\\\VornDocumentFetcher\\tInstallDir\\t$locator" ||
    fail "$name: the installed folder is not looked up"
  local key property
  for entry in "${vorn_msi_settings[@]}"; do
    key="${entry%%:*}" property="${entry#*:}"
    grep -qxF "$(printf 'Setting%s\tVORNDO~1.INI|VornDocumentFetcher.ini\tINSTALLDIR\tGENERAL\t%s\t[%s]\t0\tSetting%s' \
                  "$key" "$key" "$property" "$key")" <<<"$ini" || fail "$name: no settings entry for $key"
  done
  vorn_msi_check_windows_rules "$msi" >&2 || fail "$name: breaks the rules above"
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

# value KEY NAME: a string value in the registry view of the package's architecture, or nothing.
value() {
  wine reg query "$1" /v "$2" "/reg:$bits" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name && $2 == "REG_SZ" { sub(/^ *[^ ]+ +REG_SZ +/, ""); print }'
}
product_key='HKLM\Software\VornArchive\VornDocumentFetcher'
# written_settings: the settings components the installed product holds, as "Key=version" lines.
written_settings() {
  local entry key
  for entry in "${vorn_msi_settings[@]}"; do
    key="${entry%%:*}"
    [ -z "$(value "$product_key\\Settings" "$key")" ] || echo "$key=$(value "$product_key\\Settings" "$key")"
  done
}
# product_code MSI: the package's ProductCode, as the Uninstall key is named.
product_code() { vorn_msi_property "$1" ProductCode; }

# lifecycle PROCESSOR FOLDER [custom]: the whole cycle for one architecture's packages, in
# C:\FOLDER\VornDocumentFetcher: the package's default, or with "custom" given as INSTALLDIR at
# the first install only (the upgrades find it themselves).
lifecycle() {
  local processor="$1" folder="$2" custom="${3:-}" work="$root/run-$1" bits=32 tree placement=()
  [ "$processor" = i686 ] || bits=64
  mkdir -p "$work"
  tree="$root/tree-$( [ "$processor" = i686 ] && echo win32 || echo win64)"
  local current="$packages/VornDocumentFetcher-$version-$processor.msi" old middle
  old="$(packaging/make-msi.sh "$tree" "$work" "$lower")"
  middle="$(packaging/make-msi.sh "$tree" "$work" "$between")"
  local dir="$WINEPREFIX/drive_c/$folder/VornDocumentFetcher"
  local ini="$dir/VornDocumentFetcher.ini" name windows_dir="C:\\$folder\\VornDocumentFetcher\\"
  name="$(vorn_msi_property "$current" ProductName)"
  [ ! -e "$dir" ] || fail "$processor: the prefix is not fresh"
  [ -z "$custom" ] || placement=("INSTALLDIR=C:\\$folder\\VornDocumentFetcher")

  # A per-user install is refused by the launch condition (1603) and installs nothing. (On
  # Windows it is ALLUSERS=""; passed from here, Wine's command line would keep the quotes. Its
  # log leaves out the condition's message, which the table check covers.)
  local status
  status="$(msiexec "$work/per-user.log" /i "$(vorn_windows_path "$old")" ALLUSERS=)"
  [ "$status" -eq $((1603 % 256)) ] || fail "$processor: per-user install ended with $status, not 1603"
  [ -z "$(registered "$name")" ] || fail "$processor: the per-user install registered a copy"
  [ ! -e "$dir" ] || fail "$processor: the per-user install left files"
  echo "  $processor: per-user install refused"

  # Install the older version with some settings; user name and program are not given.
  status="$(msiexec "$work/install.log" /i "$(vorn_windows_path "$old")" "${placement[@]}" \
    HOST=archive1 PORT=4711 MODULE=VIEW "PASSWORD=$settings_password")"
  [ "$status" -eq 0 ] || fail "$processor: install ended with $status"
  for file in VornDocumentFetcher.exe user-guide.md; do
    [ -f "$dir/$file" ] || fail "$processor: $file missing in $folder"
  done
  for picture in "${pictures[@]}"; do
    cmp -s "docs/pictures/$picture" "$dir/pictures/$picture" ||
      fail "$processor: pictures/$picture is not installed beside the guide"
  done
  [ "$(find "$dir/pictures" -type f | wc -l)" -eq "${#pictures[@]}" ] ||
    fail "$processor: pictures installed: $(cd "$dir/pictures" && ls)"
  diff <(printf '[GENERAL]\r\nHost=archive1\r\nPort=4711\r\nPassword=%s\r\nModule=VIEW\r\n' \
           "$settings_password") "$ini" >/dev/null ||
    fail "$processor: the settings file is not what the properties give"
  # The password is in no log line but Wine's closing property dump, which ignores
  # MsiHiddenProperties (Windows Installer shows asterisks there).
  local leaks
  leaks="$(grep -a -F -- "$settings_password" "$work/install.log" |
           grep -a -v -c '^Property(S): PASSWORD = ' || true)"
  [ "$leaks" -eq 0 ] || fail "$processor: the password is in $leaks other line(s) of the log"
  # Where the program is, for the applications that start it and for Programs and Features.
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] ||
    fail "$processor: InstallDir is '$(value "$product_key" InstallDir)', not $windows_dir"
  local uninstall_key
  uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(product_code "$old")"
  [ "$(value "$uninstall_key" InstallLocation)" = "$windows_dir" ] ||
    fail "$processor: InstallLocation is '$(value "$uninstall_key" InstallLocation)'"
  # The settings components installed are those of the properties given, and no registry
  # value holds the password.
  [ "$(written_settings | tr '\n' ' ')" = "Host=$lower Port=$lower Password=$lower Module=$lower " ] ||
    fail "$processor: settings components after the install: $(written_settings | tr '\n' ' ')"
  ! wine reg query 'HKLM\Software\VornArchive' /s "/reg:$bits" 2>/dev/null | grep -qF -- "$settings_password" ||
    fail "$processor: the password is in the registry"
  echo "  $processor: $lower installed into C:\\$folder, settings from properties written, install folder recorded"

  # The installed program reads them: only what was not given is missing.
  # Bounded: should the box go unanswered, the program would wait for it for ever.
  timeout 120 wine "${windows_dir}VornDocumentFetcher.exe" "/QRY 4711" \
    </dev/null >/dev/null 2>&1 &
  local program=$!
  wine "$answer" OK >"$work/box.out" 2>"$work/box.err" </dev/null || true
  wait "$program" || true
  grep -qxF 'PROMPT: Username not found \r\nProgram path not found \r\n' <(tr -d '\r' <"$work/box.out") ||
    { cat "$work/box.out" "$work/box.err" >&2; fail "$processor: the installed program's missing list"; }
  echo "  $processor: the installed program misses only the user name and the program"

  # The deployment guide's batch example finds the program through InstallDir and passes a
  # quoted query whole; here it echoes the command it would start.
  awk '/^```bat$/ { inside = 1; next } /^```$/ { inside = 0 } inside' docs/deployment.md |
    sed "s|/reg:32|/reg:$bits|; s|^start \"\" |echo |" | sed 's/$/\r/' >"$work/fetch.bat"
  # Called from a batch file too: Wine would escape the quotes of an argument given from here.
  printf '@call "%s" "1001=4711,25=x"\r\n' "$(vorn_windows_path "$work/fetch.bat")" >"$work/call.bat"
  wine cmd /c "$(vorn_windows_path "$work/call.bat")" </dev/null 2>/dev/null | tr -d '\r' >"$work/fetch.out" || true
  grep -qxF "\"${windows_dir}VornDocumentFetcher.exe\" /ARC FACT /QRY 1001=4711,25=x" "$work/fetch.out" ||
    { cat "$work/fetch.out" >&2; fail "$processor: the guide's batch example"; }
  echo "  $processor: the guide's batch example starts the installed program with the whole query"

  # The administrator edits the file by hand: a changed line and an added one. An upgrade with
  # a property rewrites just that key's line.
  sed -i 's/^Module=VIEW\r$/Module=EDIT\r/' "$ini"
  printf 'Program=C:\\Viewer\\view.exe\r\n' >>"$ini"
  sed 's/^Port=4711\r$/Port=4712\r/' "$ini" >"$work/settings.expected"
  status="$(msiexec "$work/upgrade-port.log" /i "$(vorn_windows_path "$middle")" PORT=4712)"
  [ "$status" -eq 0 ] || fail "$processor: upgrade to $between ended with $status"
  cmp -s "$work/settings.expected" "$ini" ||
    { diff "$work/settings.expected" "$ini" >&2 || true; fail "$processor: the upgrade with PORT changed more than Port"; }
  # The given key's component is the new version's. (Wine leaves the older version's other
  # settings components in place: it evaluates their conditions again at removal.)
  grep -qx "Port=$between" <(written_settings) ||
    fail "$processor: settings components after the upgrade: $(written_settings | tr '\n' ' ')"
  echo "  $processor: upgraded to $between with PORT: only that line rewritten, hand edits kept"

  # An upgrade without properties keeps the file as is.
  cp "$ini" "$work/settings.before"
  status="$(msiexec "$work/upgrade.log" /i "$(vorn_windows_path "$current")")"
  [ "$status" -eq 0 ] || fail "$processor: upgrade ended with $status"
  cmp -s "$work/settings.before" "$ini" || fail "$processor: the upgrade changed the settings file"
  [ "$(registered "$name")" = "$version" ] || fail "$processor: after the upgrade: $(registered "$name")"
  [ -f "$dir/VornDocumentFetcher.exe" ] || fail "$processor: no program in C:\\$folder after the upgrade"
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] || fail "$processor: InstallDir after the upgrade"
  echo "  $processor: upgraded to $version, settings file untouched"

  # A repair reinstalls every file and leaves the settings file as it is.
  rm -f "$dir/user-guide.md" "$dir/pictures/${pictures[0]}"
  # As properties: Wine's msiexec /fa ends with 1 (a package path: 1605) before it repairs
  # anything; on Windows the two forms are one.
  status="$(msiexec "$work/repair.log" /i "$(vorn_windows_path "$current")" REINSTALL=ALL REINSTALLMODE=amus)"
  [ "$status" -eq 0 ] || fail "$processor: repair ended with $status"
  for file in user-guide.md "pictures/${pictures[0]}"; do
    [ -f "$dir/$file" ] || fail "$processor: the repair did not bring back $file"
  done
  cmp -s "$work/settings.before" "$ini" || fail "$processor: the repair changed the settings file"
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] || fail "$processor: InstallDir after the repair"
  echo "  $processor: repaired, settings file untouched"

  # A downgrade is refused (1603) and leaves the newer version in place.
  status="$(msiexec "$work/downgrade.log" /i "$(vorn_windows_path "$old")")"
  [ "$status" -eq $((1603 % 256)) ] || fail "$processor: downgrade ended with $status, not 1603"
  [ "$(registered "$name")" = "$version" ] || fail "$processor: after the downgrade: $(registered "$name")"
  echo "  $processor: downgrade to $lower refused"

  # Uninstall removes the program, the guide and its pictures with their folder, the
  # registration and the registry values, and leaves the settings file.
  status="$(msiexec "$work/uninstall.log" /x "$(vorn_windows_path "$current")")"
  [ "$status" -eq 0 ] || fail "$processor: uninstall ended with $status"
  [ -z "$(registered "$name")" ] || fail "$processor: still registered after uninstall"
  [ "$(cd "$dir" && ls)" = VornDocumentFetcher.ini ] || fail "$processor: left: $(cd "$dir" && ls)"
  cmp -s "$work/settings.before" "$ini" || fail "$processor: uninstall changed the settings file"
  [ -z "$(value "$product_key" InstallDir)" ] || fail "$processor: InstallDir left after uninstall"
  echo "  $processor: uninstalled, settings file left as it was"
  # The logs hold the test password (see above); they are not kept.
  rm -f "$work"/*.log
}
lifecycle i686 "Program Files (x86)"
lifecycle x86_64 VornApps custom
echo "release: PASS"
