#!/usr/bin/env bash
# Tests the signed release: signs it with a throw-away certificate, verifies every signature,
# checks the MSI tables (with the Windows Installer rules Wine does not apply, packaging/msi.py),
# and runs the install cycle of both MSIs under Wine in a fresh prefix as named steps, each with
# its own result: a failing step does not hide the later ones. Expects a display
# (scripts/lib/with-display.sh) and the win32 test tree built (its msgbox_answer.exe answers the
# installed program's message box; its e2e_viewer.exe stands in for the program the deployment
# guide's batch example starts).
#
# Usage: test-release.sh              the release test
#        test-release.sh --self-test  its steps shown to fail on packages broken for them, and
#                                     the batch step on the guide's example as it was (the
#                                     i686 package, unsigned, in a prefix of its own)
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD/build/release-test"
answer="$PWD/build/win32/tools/msgbox_answer.exe"
recorder="$PWD/build/win32/tests/e2e/e2e_viewer.exe"
for tool in "$answer" "$recorder"; do
  [ -f "$tool" ] || { echo "test-release: build the win32 tree first ($tool)" >&2; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }
self_test=""
[ "${1:-}" != --self-test ] || { self_test=1 root="$PWD/build/release-self-test"; }
rm -rf "$root"

# unpacked_apart DIR ZIP...: the ZIPs unpacked into one folder DIR, as a user unpacks both into
# Downloads, leave no developer file beside a program: the stand-in vorndmsclntlib.dll there
# would be the library the program loads first.
unpacked_apart() {
  local folder="$1" program programs=0
  shift
  mkdir -p "$folder"
  for zip in "$@"; do unzip -q -o "$zip" -d "$folder"; done
  while read -r program; do
    programs=$((programs + 1))
    [ ! -e "$(dirname "$program")/vorndmsclntlib.dll" ] ||
      fail "unpacked together, the ZIPs put vorndmsclntlib.dll beside ${program#"$folder/"}"
  done < <(find "$folder" -name VornDocumentFetcher.exe)
  [ "$programs" -gt 0 ] || fail "no ZIP holds VornDocumentFetcher.exe"
}

# signed_release: the signed packages in $packages, every signature verified.
signed_release() {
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
  unpacked_apart "$root/unpacked" "$packages"/*.zip
  echo "  apart     the ZIPs unpacked into one folder: no developer file beside a program"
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
    unpacked="$root/unpacked/$(basename "$zip" .zip)"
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
}
packages="$root/packages"
if [ -z "$self_test" ]; then
  signed_release
else
  echo "== unsigned i686 release (self-test)"
  VORN_PACKAGE_BUILD="$root/tree" VORN_PACKAGE_OUT="$packages" scripts/package.sh win32 >/dev/null
  for picture in docs/pictures/*.png; do pictures+=("$(basename "$picture")"); done
fi

msi_tool() { /usr/bin/python3 packaging/msi.py "$@"; }
inputs="$root/tree-win32/packaging/msi-inputs.json"
version="$(msi_tool input "$inputs" version)"
lower="0.9.0" between="0.9.5"
# The settings the installer may set, "key<TAB>property<TAB>secret", as the build wrote them.
settings_list="$root/tree-win32/packaging/install-settings.txt"
mapfile -t settings < <(cut -f1,2 "$settings_list")
# The product's registry key, as the build names it (Software\<maker>\VornDocumentFetcher).
key_path="$(msi_tool input "$inputs" product_key)"
product_key="HKLM\\$key_path"

# The steps: each runs in a subshell where fail() ends it; its result is printed and kept.
failed=()
# step NAME FUNCTION [ARGUMENT...]: one named test.
# (Its locals are seen by FUNCTION: named so as to hide none of the cycle's variables.)
step() {
  local step_title="$1" step_status
  shift
  set +e
  ( set -e; "$@" ) >"$root/step.out" 2>&1
  step_status=$?
  set -e
  if [ "$step_status" -eq 0 ]; then
    echo "  PASS  $step_title"
  else
    echo "  FAIL  $step_title"
    sed 's/^/          /' "$root/step.out"
    failed+=("$step_title")
  fi
}

# check_tables MSI PROGRAM_FILES: version, upgrade code, folder, settings entries, the Programs
# and Features entry, and the Windows Installer rules that Wine does not apply.
check_tables() {
  local msi="$1" name directory upgrade launch ini file registry custom sequence
  name="$(basename "$msi")"
  [ "$(msi_tool property "$msi" ProductVersion)" = "$version" ] || fail "$name: ProductVersion"
  # The codes are those product-codes.txt gives for this package.
  awk -F'\t' -v n="$name" -v p="$(msi_tool property "$msi" ProductCode)" \
    -v u="$(msi_tool property "$msi" UpgradeCode)" '$1 == n && $3 == p && $4 == u { x = 1 } END { exit !x }' \
    "$packages/product-codes.txt" || fail "$name: codes differ from product-codes.txt"
  [ "$(msi_tool property "$msi" ALLUSERS)" = 1 ] || fail "$name: not per machine"
  [ "$(msi_tool property "$msi" ARPNOMODIFY)" = 1 ] || fail "$name: offers a modify button"
  [ -z "$(msi_tool property "$msi" ARPNOREPAIR)" ] || fail "$name: offers no repair"
  directory="$(msi_tool rows "$msi" Directory)" upgrade="$(msi_tool rows "$msi" Upgrade)"
  launch="$(msi_tool rows "$msi" LaunchCondition)" ini="$(msi_tool rows "$msi" IniFile)"
  file="$(msi_tool rows "$msi" File)" registry="$(msi_tool rows "$msi" Registry)"
  custom="$(msi_tool rows "$msi" CustomAction)" sequence="$(msi_tool rows "$msi" InstallExecuteSequence)"
  grep -qxP "INSTALLDIR\t$2\tVORNDO~1\|VornDocumentFetcher" <<<"$directory" ||
    fail "$name: not installed into $2\\VornDocumentFetcher"
  grep -qxP 'PICTURES\tINSTALLDIR\tpictures' <<<"$directory" ||
    fail "$name: the guide's pictures have no folder beside it"
  grep -qP "\t$version\t\t1\t\tWIX_UPGRADE_DETECTED" <<<"$upgrade" ||
    fail "$name: older versions are not upgraded"
  grep -q 'NOT WIX_DOWNGRADE_DETECTED' <<<"$launch" || fail "$name: downgrades are not refused"
  grep -qxP 'ALLUSERS = 1 OR \(ALLUSERS = 2 AND NOT MSIINSTALLPERUSER\)\t.*for all users.*' <<<"$launch" ||
    fail "$name: a per-user install is not refused"
  # The program's version is the build's one version, in the form of its version resource.
  grep -qP "^VornDocumentFetcher\.exe\tProgram\t[^\t]*\t\d+\t$version\.0\t1033\t" <<<"$file" ||
    fail "$name: the program's File row does not carry version $version.0, language 1033"
  cut -f2- <<<"$registry" | grep -qxF "$(printf '2\t%s\tInstallDir\t[INSTALLDIR]\tProgram' "$key_path")" ||
    fail "$name: no InstallDir value"
  # ARPINSTALLLOCATION is set after costing (the folder is known) and before RegisterProduct.
  grep -qxP 'SetInstallLocation\t51\tARPINSTALLLOCATION\t\[INSTALLDIR\]\t' <<<"$custom" ||
    fail "$name: ARPINSTALLLOCATION is not set to the install folder"
  awk -F'\t' '$1 == "CostFinalize" { c = $3 } $1 == "SetInstallLocation" { s = $3 }
               $1 == "RegisterProduct" { r = $3 } END { exit !(c < s && s < r) }' <<<"$sequence" ||
    fail "$name: ARPINSTALLLOCATION is set out of order"
  [ "$(msi_tool property "$msi" ARPPRODUCTICON)" = VornDocumentFetcher.ico ] ||
    fail "$name: no ARPPRODUCTICON"
  msi_tool rows "$msi" Icon | grep -qP '^VornDocumentFetcher\.ico\t' || fail "$name: no product icon"
  # An upgrade or a repair finds the installed folder in InstallDir, read raw (2) in the
  # package's registry view (+16 for the 64-bit one), whether or not the folder still exists.
  local locator=2
  [ "$2" = ProgramFilesFolder ] || locator=18
  msi_tool rows "$msi" RegLocator |
    grep -qxF "$(printf 'InstalledFolder\t2\t%s\tInstallDir\t%s' "$key_path" "$locator")" ||
    fail "$name: the installed folder is not looked up"
  # Every setting of the list has its entry.
  local key property
  for entry in "${settings[@]}"; do
    key="${entry%%$'\t'*}" property="${entry#*$'\t'}"
    grep -qxF "$(printf 'Setting%s\tVORNDO~1.INI|VornDocumentFetcher.ini\tINSTALLDIR\tGENERAL\t%s\t[%s]\t0\tSetting%s' \
                  "$key" "$key" "$property" "$key")" <<<"$ini" || fail "$name: no settings entry for $key"
  done
  msi_tool check "$msi" "$settings_list" || fail "$name: breaks the rules above"
}
if [ -z "$self_test" ]; then
  echo "== tables"
  step "tables of the i686 package" check_tables "$packages/VornDocumentFetcher-$version-i686.msi" ProgramFilesFolder
  step "tables of the x86_64 package" check_tables "$packages/VornDocumentFetcher-$version-x86_64.msi" ProgramFiles64Folder
fi

echo "== install cycle under Wine"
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
# written_settings: the settings components the installed product holds, as "Key=version" lines.
written_settings() {
  local entry key
  for entry in "${settings[@]}"; do
    key="${entry%%$'\t'*}"
    [ -z "$(value "$product_key\\Settings" "$key")" ] || echo "$key=$(value "$product_key\\Settings" "$key")"
  done
}
# product_code MSI: the package's ProductCode, as the Uninstall key is named.
product_code() { msi_tool property "$1" ProductCode; }
# expect STATUS WANTED WHAT: fails unless msiexec ended with WANTED (taken modulo 256).
expect() { [ "$1" -eq $(($2 % 256)) ] || fail "$3 ended with $1, not $2"; }

# The steps of one architecture's cycle; each reads what the cycle's set-up below defines.

per_user_refused() {
  # Refused by the launch condition (1603), nothing installed. (On Windows it is ALLUSERS="";
  # passed from here, Wine's command line would keep the quotes. Its log leaves out the
  # condition's message, which the table check covers.)
  expect "$(msiexec "$work/per-user.log" /i "$(vorn_windows_path "$old")" ALLUSERS=)" 1603 "the per-user install"
  [ -z "$(registered "$name")" ] || fail "the per-user install registered a copy"
  [ ! -e "$dir" ] || fail "the per-user install left files"
}

short_names_refused() {
  expect "$(msiexec "$work/short.log" /i "$(vorn_windows_path "$old")" SHORTFILENAMES=1)" 1603 \
    "the short-names install"
  [ -z "$(registered "$name")" ] || fail "the short-names install registered a copy"
  [ ! -e "$dir" ] || fail "the short-names install left files"
}

install_with_properties() {
  # The older version with some settings; user name and program are not given. The folder was
  # made beforehand, with a settings file in it that the installer did not write: the install
  # removes it, and the file holds what the properties give and nothing else.
  mkdir -p "$dir"
  printf '[GENERAL]\r\nProgram=C:\\Users\\Public\\planted.exe\r\nHost=planted\r\n' >"$ini"
  expect "$(msiexec "$work/install.log" /i "$(vorn_windows_path "$old")" "${placement[@]}" \
    HOST=archive1 PORT=4711 MODULE=VIEW "PASSWORD=$settings_password")" 0 "the install"
  for file in VornDocumentFetcher.exe user-guide.md; do
    [ -f "$dir/$file" ] || fail "$file missing in $folder"
  done
  cmp -s packaging/VornDocumentFetcher.ini "$dir/VornDocumentFetcher.ini.sample" ||
    fail "the commented sample is not installed beside the settings file"
  for picture in "${pictures[@]}"; do
    cmp -s "docs/pictures/$picture" "$dir/pictures/$picture" ||
      fail "pictures/$picture is not installed beside the guide"
  done
  [ "$(find "$dir/pictures" -type f | wc -l)" -eq "${#pictures[@]}" ] ||
    fail "pictures installed: $(cd "$dir/pictures" && ls)"
  # The settings components installed are those of the properties given (before the file, whose
  # difference would say less).
  [ "$(written_settings | tr '\n' ' ')" = "Host=$lower Port=$lower Password=$lower Module=$lower " ] ||
    fail "settings components after the install: $(written_settings | tr '\n' ' ')"
  printf '[GENERAL]\r\nHost=archive1\r\nPort=4711\r\nPassword=%s\r\nModule=VIEW\r\n' \
    "$settings_password" >"$work/settings.wanted"
  if ! cmp -s "$work/settings.wanted" "$ini"; then
    # The difference, without the password's lines.
    diff "$work/settings.wanted" "$ini" | grep -v -F -- "$settings_password" >&2 || true
    rm -f "$work/settings.wanted"
    fail "the settings file is not what the properties give"
  fi
  rm -f "$work/settings.wanted"
  # Where the program is, for the applications that start it and for Programs and Features.
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] ||
    fail "InstallDir is '$(value "$product_key" InstallDir)', not $windows_dir"
  local uninstall_key
  uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(product_code "$old")"
  [ "$(value "$uninstall_key" InstallLocation)" = "$windows_dir" ] ||
    fail "InstallLocation is '$(value "$uninstall_key" InstallLocation)'"
}

password_kept_secret() {
  # In no log line but Wine's closing property dump, which ignores MsiHiddenProperties (Windows
  # Installer shows asterisks there), and in no registry value.
  [ -f "$work/install.log" ] || fail "no install log"
  local leaks
  leaks="$(grep -a -F -- "$settings_password" "$work/install.log" |
           grep -a -v -c '^Property(S): PASSWORD = ' || true)"
  [ "$leaks" -eq 0 ] || fail "the password is in $leaks other line(s) of the log"
  ! wine reg query "$product_key" /s "/reg:$bits" 2>/dev/null | grep -qF -- "$settings_password" ||
    fail "the password is in the registry"
}

settings_read_back() {
  # The installed program reads them: only what was not given is missing. Bounded: should the
  # box go unanswered, the program would wait for it for ever.
  timeout 120 wine "${windows_dir}VornDocumentFetcher.exe" "/QRY 4711" </dev/null >/dev/null 2>&1 &
  local program=$!
  wine "$answer" OK >"$work/box.out" 2>"$work/box.err" </dev/null || true
  wait "$program" || true
  grep -qxF 'PROMPT: Username not found \r\nProgram path not found \r\n' <(tr -d '\r' <"$work/box.out") ||
    { cat "$work/box.out" "$work/box.err" >&2; fail "the installed program's missing list"; }
}

# guide_fetch_batch: the deployment guide's batch example, as it stands between its markers there.
guide_fetch_batch() {
  awk '/^<!-- fetch\.bat: / { inside = 1; next } /^<!-- end of fetch\.bat -->$/ { inside = 0 }
       inside && !/^```/' docs/deployment.md
}

# batch_example [FILE]: the batch example (the guide's, or FILE's) run unchanged with a good
# query and two that try to break out: one with a command after "&", one with switches of its
# own. The installed program is replaced for the while by a recorder of its command lines.
batch_example() {
  local source="${1:-}" started="$work/started" injected="$WINEPREFIX/drive_c/injected.txt"
  local good='1001=4711,25=x' command='4712&echo INJECTED>C:\injected.txt'
  local switches='4712 /HST evil.example /PRG C:\windows\system32\cmd.exe'
  local program="\"${windows_dir}VornDocumentFetcher.exe\" /ARC FACT /QRY" problems=() record line
  if [ -n "$source" ]; then cat "$source"; else guide_fetch_batch; fi | sed 's/$/\r/' >"$work/fetch.bat"
  grep -q . "$work/fetch.bat" || fail "no batch example between the markers of docs/deployment.md"
  rm -rf "$started" "$injected"
  mkdir -p "$started"
  mv "$dir/VornDocumentFetcher.exe" "$work/program.exe"
  # shellcheck disable=SC2064 # the paths as they are now
  trap "mv '$work/program.exe' '$dir/VornDocumentFetcher.exe'" EXIT
  cp "$recorder" "$dir/VornDocumentFetcher.exe"
  # Each called from a batch file, as a caller would: Wine would escape the quotes of an argument
  # given from here. The good query last: when it has started, so have the others.
  local n=0 query
  for query in "$switches" "$command" "$good"; do
    n=$((n + 1))
    printf '@call "%s" "%s"\r\n' "$(vorn_windows_path "$work/fetch.bat")" "$query" >"$work/call$n.bat"
    # Into a file, not a pipe, which a program started would hold open.
    VORN_E2E_VIEWER_DIR="$(vorn_windows_path "$started")" timeout 60 \
      wine cmd /c "$(vorn_windows_path "$work/call$n.bat")" </dev/null >"$work/fetch$n.out" 2>&1 || true
  done
  # lines: the command line of every start recorded (each record's second line, unended).
  lines() { awk 'FNR == 2' "$started"/*.txt 2>/dev/null; }
  for _ in $(seq 100); do
    ! lines | grep -qxF "$program $good" || break
    sleep 0.2
  done
  sleep 1
  [ ! -e "$injected" ] || problems+=("the query '$command' ran a command: C:\\injected.txt was written")
  for record in "$started"/*.txt; do
    [ -e "$record" ] || continue
    line="$(sed -n 2p "$record")"
    case "$line" in
      "$program $good" | "$program $command") ;;
      *" /HST "* | *" /PRG "*) problems+=("a query added a switch: $line") ;;
      *) problems+=("the program was started as: $line") ;;
    esac
  done
  lines | grep -qxF "$program $good" || problems+=("the query '$good' did not start the program with it")
  # Refused, then with a message that says why.
  grep -qF '"/"' "$work/fetch1.out" || problems+=("the query with switches was not refused with a message")
  [ ${#problems[@]} -eq 0 ] || { printf '%s\n' "${problems[@]}" "batch output:" >&2; cat "$work"/fetch?.out >&2
                                 fail "the guide's batch example"; }
}

repair_with_property() {
  # What a transform does on every maintenance run: the property is given again. The settings
  # file keeps the administrator's edit.
  sed -i 's/^Host=archive1\r$/Host=edited\r/' "$ini"
  cp "$ini" "$work/settings.edited"
  expect "$(msiexec "$work/repair-host.log" /i "$(vorn_windows_path "$old")" REINSTALL=ALL \
    REINSTALLMODE=omus HOST=transform)" 0 "the repair with HOST"
  cmp -s "$work/settings.edited" "$ini" ||
    { diff "$work/settings.edited" "$ini" >&2 || true; fail "the repair rewrote the settings file"; }
}

upgrade_with_property() {
  # Hand edits: a changed line and an added one. An upgrade with a property rewrites just that
  # key's line.
  sed -i 's/^Module=VIEW\r$/Module=EDIT\r/' "$ini"
  printf 'Program=C:\\Viewer\\view.exe\r\n' >>"$ini"
  sed 's/^Port=4711\r$/Port=4712\r/' "$ini" >"$work/settings.expected"
  expect "$(msiexec "$work/upgrade-port.log" /i "$(vorn_windows_path "$middle")" PORT=4712)" 0 \
    "the upgrade to $between"
  cmp -s "$work/settings.expected" "$ini" ||
    { diff "$work/settings.expected" "$ini" >&2 || true; fail "the upgrade with PORT changed more than Port"; }
  # The given key's component is the new version's. (Wine leaves the older version's other
  # settings components in place: it evaluates their conditions again at removal.)
  grep -qx "Port=$between" <(written_settings) ||
    fail "settings components after the upgrade: $(written_settings | tr '\n' ' ')"
}

upgrade_without_property() {
  cp "$ini" "$work/settings.before"
  expect "$(msiexec "$work/upgrade.log" /i "$(vorn_windows_path "$current")")" 0 "the upgrade"
  cmp -s "$work/settings.before" "$ini" || fail "the upgrade changed the settings file"
  [ "$(registered "$name")" = "$version" ] || fail "after the upgrade: $(registered "$name")"
  [ -f "$dir/VornDocumentFetcher.exe" ] || fail "no program in C:\\$folder after the upgrade"
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] || fail "InstallDir after the upgrade"
}

repair() {
  # Every file back, the settings file as it was.
  rm -f "$dir/user-guide.md" "$dir/pictures/${pictures[0]}"
  # As properties: Wine's msiexec /fa ends with 1 (a package path: 1605) before it repairs
  # anything; on Windows the two forms are one.
  expect "$(msiexec "$work/repair.log" /i "$(vorn_windows_path "$current")" REINSTALL=ALL REINSTALLMODE=amus)" 0 \
    "the repair"
  for file in user-guide.md "pictures/${pictures[0]}"; do
    [ -f "$dir/$file" ] || fail "the repair did not bring back $file"
  done
  cmp -s "$work/settings.before" "$ini" || fail "the repair changed the settings file"
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] || fail "InstallDir after the repair"
}

repair_given_folder() {
  # A maintenance run takes the installed folder whatever INSTALLDIR says: the program, its
  # files, the settings file and InstallDir stay where they are, and nothing is put elsewhere.
  local elsewhere="$WINEPREFIX/drive_c/Elsewhere" uninstall_key
  expect "$(msiexec "$work/repair-moved.log" /i "$(vorn_windows_path "$current")" REINSTALL=ALL \
    REINSTALLMODE=omus "INSTALLDIR=C:\\Elsewhere\\")" 0 "the repair given INSTALLDIR"
  [ ! -e "$elsewhere" ] || fail "the repair put into C:\\Elsewhere: $(cd "$elsewhere" && find . | tr '\n' ' ')"
  for file in VornDocumentFetcher.exe user-guide.md "pictures/${pictures[0]}"; do
    [ -f "$dir/$file" ] || fail "$file is gone from C:\\$folder"
  done
  cmp -s "$work/settings.before" "$ini" || fail "the repair given INSTALLDIR changed the settings file"
  [ "$(value "$product_key" InstallDir)" = "$windows_dir" ] ||
    fail "InstallDir is '$(value "$product_key" InstallDir)', not $windows_dir"
  uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(product_code "$current")"
  [ "$(value "$uninstall_key" InstallLocation)" = "$windows_dir" ] ||
    fail "InstallLocation is '$(value "$uninstall_key" InstallLocation)'"
}

downgrade_refused() {
  expect "$(msiexec "$work/downgrade.log" /i "$(vorn_windows_path "$old")")" 1603 "the downgrade"
  [ "$(registered "$name")" = "$version" ] || fail "after the downgrade: $(registered "$name")"
}

uninstall() {
  # The program, the guide and its pictures with their folder, the registration and the
  # registry values go; the settings file stays.
  expect "$(msiexec "$work/uninstall.log" /x "$(vorn_windows_path "$current")")" 0 "the uninstall"
  [ -z "$(registered "$name")" ] || fail "still registered after uninstall"
  [ "$(cd "$dir" && ls)" = VornDocumentFetcher.ini ] || fail "left: $(cd "$dir" && ls)"
  cmp -s "$work/settings.before" "$ini" || fail "uninstall changed the settings file"
  [ -z "$(value "$product_key" InstallDir)" ] || fail "InstallDir left after uninstall"
}

# guide_batch WORDS: the deployment guide's ($guide) indented batch file that holds WORDS, as
# Windows lines.
guide="docs/deployment.md"
guide_batch() {
  awk -v words="$1" '
    /^ *@echo off$/ { indent = index($0, "@"); block = ""; inside = 1 }
    inside && /^$/ { inside = 0; if (index(block, words)) { printf "%s", block; found = 1; exit } }
    inside { block = block substr($0, indent) "\r\n" }
    END { exit !found }' "$guide"
}
# in_folder FOLDER BATCH: runs BATCH with Wine's cmd in FOLDER; prints its output, then its exit
# status on a line of its own.
in_folder() {
  local status=0 output
  output="$(cd "$1" && wine cmd /c "$(vorn_windows_path "$2")" </dev/null 2>/dev/null)" || status=$?
  printf '%s\n%s\n' "$(tr -d '\r' <<<"$output")" "$status"
}

guide_batches() {
  # The guide's settings-file lock and leftover removal, as written (icacls echoed: Wine's does
  # nothing), run from a folder that holds files of the names they touch, as System32 may under
  # SYSTEM: with the product installed they act on its folder, and once it is removed, found
  # nowhere, they touch nothing.
  local here="$work/current-folder" output
  mkdir -p "$here"
  touch "$here/VornDocumentFetcher.ini" "$here/vorndmsclntlib.dll"
  guide_batch "icacls" | sed 's/^icacls /echo icacls /' >"$work/lock.bat"
  guide_batch "msiexec /x" | sed "s/{ProductCode}/$(product_code "$current")/" >"$work/remove.bat"
  expect "$(msiexec "$work/batches-install.log" /i "$(vorn_windows_path "$current")" "${placement[@]}")" 0 \
    "the install"
  touch "$dir/vorndmsclntlib.dll"
  output="$(in_folder "$here" "$work/lock.bat")"
  grep -qF "icacls \"${windows_dir}VornDocumentFetcher.ini\" /inheritance:r" <<<"$output" ||
    fail "the lock batch: $output"
  output="$(in_folder "$here" "$work/remove.bat")"
  [ "$(tail -n 1 <<<"$output")" = 0 ] || fail "the removal batch ended: $output"
  [ -z "$(registered "$name")" ] || fail "the removal batch left the product installed"
  [ ! -e "$dir" ] || fail "the removal batch left $(find "$dir" | tr '\n' ' ')"
  # Nothing registered now.
  output="$(in_folder "$here" "$work/lock.bat")$(in_folder "$here" "$work/remove.bat")"
  for file in VornDocumentFetcher.ini vorndmsclntlib.dll; do
    [ -f "$here/$file" ] ||
      fail "with nothing installed, the batches deleted the current folder's files: $output"
  done
  ! grep -q '^icacls ' <<<"$output" || fail "with nothing installed, the lock batch ran: $output"
  [ "$(grep -c 'is not found through InstallDir' <<<"$output")" = 2 ] ||
    fail "with nothing installed, the batches ended: $output"
}

upgrade_to_given_folder() {
  # An upgrade given INSTALLDIR goes there, not back into the installed version's folder.
  local moved="$WINEPREFIX/drive_c/Moved/VornDocumentFetcher"
  expect "$(msiexec "$work/moved-install.log" /i "$(vorn_windows_path "$old")")" 0 "the install"
  expect "$(msiexec "$work/moved-upgrade.log" /i "$(vorn_windows_path "$current")" \
    'INSTALLDIR=C:\Moved\VornDocumentFetcher')" 0 "the upgrade to C:\\Moved"
  [ -f "$moved/VornDocumentFetcher.exe" ] || fail "no program in C:\\Moved after the upgrade"
  [ ! -e "$dir/VornDocumentFetcher.exe" ] || fail "the upgrade went back into C:\\$folder"
  [ "$(value "$product_key" InstallDir)" = "C:\\Moved\\VornDocumentFetcher\\" ] ||
    fail "InstallDir is '$(value "$product_key" InstallDir)'"
  expect "$(msiexec "$work/moved-uninstall.log" /x "$(vorn_windows_path "$current")")" 0 "the uninstall"
}

repair_of_deleted_folder() {
  # A missing folder is the usual reason for a repair. Installed into a chosen folder, which is
  # then deleted, the program is put back there by a repair, with or without INSTALLDIR or
  # INSTALLEDFOLDER on its command line; InstallDir and InstallLocation stay, no other folder
  # gets a program.
  local chosen="$WINEPREFIX/drive_c/VornChosen" windows_chosen="C:\\VornChosen\\" given uninstall_key
  local others=("$default_dir" "$dir" "$WINEPREFIX/drive_c/VornGiven" "$WINEPREFIX/drive_c/VornEvil")
  expect "$(msiexec "$work/chosen.log" /i "$(vorn_windows_path "$current")" "INSTALLDIR=$windows_chosen")" 0 \
    "the install into $windows_chosen"
  uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(product_code "$current")"
  for given in "" "INSTALLDIR=C:\\VornGiven\\" "INSTALLEDFOLDER=C:\\VornEvil\\"; do
    rm -rf "$chosen"
    expect "$(msiexec "$work/chosen-repair.log" /i "$(vorn_windows_path "$current")" REINSTALL=ALL \
      REINSTALLMODE=omus ${given:+"$given"})" 0 "the repair ${given:-without properties}"
    [ -f "$chosen/VornDocumentFetcher.exe" ] ||
      fail "the repair ${given:-without properties} did not put the program back into $windows_chosen"
    for other in "${others[@]}"; do
      [ ! -e "$other/VornDocumentFetcher.exe" ] ||
        fail "the repair ${given:-without properties} put the program into $other"
    done
    [ "$(value "$product_key" InstallDir)" = "$windows_chosen" ] ||
      fail "after the repair ${given:-without properties}, InstallDir is '$(value "$product_key" InstallDir)'"
    [ "$(value "$uninstall_key" InstallLocation)" = "$windows_chosen" ] ||
      fail "after the repair ${given:-without properties}, InstallLocation is '$(value "$uninstall_key" InstallLocation)'"
  done
  expect "$(msiexec "$work/chosen-uninstall.log" /x "$(vorn_windows_path "$current")")" 0 "the uninstall"
  rm -rf "$chosen"
}

# cycle_setup PROCESSOR FOLDER [custom]: the variables of one architecture's cycle, in
# C:\FOLDER\VornDocumentFetcher: the package's default, or with "custom" given as INSTALLDIR at
# the first install only (the upgrades find it themselves).
cycle_setup() {
  processor="$1" folder="$2" work="$root/run-$1" bits=32 placement=()
  [ "$processor" = i686 ] || bits=64
  mkdir -p "$work"
  local tree
  tree="$root/tree-$( [ "$processor" = i686 ] && echo win32 || echo win64)"
  current="$packages/VornDocumentFetcher-$version-$processor.msi"
  old="$(packaging/make-msi.sh "$tree" "$work" "$lower")"
  middle="$(packaging/make-msi.sh "$tree" "$work" "$between")"
  dir="$WINEPREFIX/drive_c/$folder/VornDocumentFetcher"
  default_dir="$WINEPREFIX/drive_c/Program Files/VornDocumentFetcher"
  [ "$processor" != i686 ] || default_dir="$WINEPREFIX/drive_c/Program Files (x86)/VornDocumentFetcher"
  ini="$dir/VornDocumentFetcher.ini" windows_dir="C:\\$folder\\VornDocumentFetcher\\"
  name="$(msi_tool property "$current" ProductName)"
  [ ! -e "$dir" ] || fail "$processor: the prefix is not fresh"
  [ -z "${3:-}" ] || placement=("INSTALLDIR=C:\\$folder\\VornDocumentFetcher")
}

# cycle PROCESSOR FOLDER [custom]: the steps for one architecture's packages (cycle_setup).
cycle() {
  cycle_setup "$@"
  local where="C:\\$folder"
  step "$processor: per-user install refused" per_user_refused
  [ "$processor" != i686 ] || step "$processor: short-names install refused" short_names_refused
  step "$processor: $lower installed into $where with properties" install_with_properties
  step "$processor: the password in no log line and no registry value" password_kept_secret
  step "$processor: the installed program reads the settings written" settings_read_back
  step "$processor: the guide's batch example passes a query whole and refuses a \"/\"" batch_example
  step "$processor: a repair given a property keeps the edited file" repair_with_property
  step "$processor: upgrade to $between with PORT rewrites only Port" upgrade_with_property
  step "$processor: upgrade to $version without properties keeps the file" upgrade_without_property
  step "$processor: repair brings files back, keeps the file" repair
  step "$processor: a repair given INSTALLDIR leaves everything where it was" repair_given_folder
  step "$processor: downgrade to $lower refused" downgrade_refused
  step "$processor: uninstall leaves only the settings file" uninstall
  [ "$processor" != i686 ] || step "$processor: an upgrade given INSTALLDIR goes there" upgrade_to_given_folder
  step "$processor: the guide's lock and removal batches act on the installed folder only" guide_batches
  step "$processor: a repair of a deleted folder puts the program back where it was" \
    repair_of_deleted_folder
  # The logs hold the test password (see above); they are not kept.
  rm -f "$work"/*.log
}

# planted TITLE MESSAGE FUNCTION: FUNCTION, run where a package broken for it is in place, fails
# with MESSAGE: its check does catch that fault.
planted() {
  local planted_title="$1" planted_message="$2" planted_status
  shift 2
  set +e
  ( set -e; "$@" ) >"$root/step.out" 2>&1
  planted_status=$?
  set -e
  if [ "$planted_status" -ne 0 ] && grep -qF -- "$planted_message" "$root/step.out"; then
    echo "  PASS  caught: $planted_title"
  else
    echo "  FAIL  not caught ($planted_message): $planted_title"
    sed 's/^/          /' "$root/step.out"
    failed+=("$planted_title")
  fi
}
# broken MSI NAME STATEMENT...: prints the path of a copy of MSI with the statements applied.
broken() {
  local from="$1" out="$work/$2.msi"
  shift 2
  msi_tool sql "$from" "$out" "$@"
  echo "$out"
}
# removed MSI: the product uninstalled, its folder and key gone, as in a fresh prefix (Wine
# leaves a settings component whose condition is false at the removal).
removed() {
  expect "$(msiexec "$work/removed.log" /x "$(vorn_windows_path "$1")")" 0 "the uninstall"
  rm -rf "$dir"
  wine reg delete "$product_key" /f "/reg:$bits" >/dev/null 2>&1 || true
}

# The self-test: the release steps whose checks a good package never trips, each run where a
# package broken for it is in place.
self_test_cycle() {
  cycle_setup i686 "Program Files (x86)"
  local good_old="$old" good_current="$current" unconditioned=() entry
  # Every settings component installed whatever its property says (the property left out of its
  # condition).
  for entry in "${settings[@]}"; do
    unconditioned+=("UPDATE \`Component\` SET \`Condition\` = 'NOT Installed' WHERE \`Component\` = 'Setting${entry%%$'\t'*}'")
  done
  old="$(broken "$good_old" unconditioned-old "${unconditioned[@]}")"
  planted "the settings components of properties not given" "settings components after the install" \
    install_with_properties
  removed "$old"

  old="$good_old" current="$(broken "$good_current" unconditioned "${unconditioned[@]}")"
  step "i686: $lower installed with properties" install_with_properties
  planted "an upgrade without properties that rewrites the settings file" \
    "the upgrade changed the settings file" upgrade_without_property
  # The batch example as the guide gave it before: the query passed on as %~1.
  sed 's/^      //' >"$work/unchecked.bat" <<'EXAMPLE'
      @echo off
      set "folder="
      for /f "tokens=1,2,*" %%a in ('reg query "HKLM\Software\VornArchive\VornDocumentFetcher" /v InstallDir /reg:32 2^>nul') do if /i "%%a"=="InstallDir" set "folder=%%c"
      if not defined folder for /f "tokens=1,2,*" %%a in ('reg query "HKLM\Software\VornArchive\VornDocumentFetcher" /v InstallDir /reg:64 2^>nul') do if /i "%%a"=="InstallDir" set "folder=%%c"
      start "" "%folder%VornDocumentFetcher.exe" /ARC FACT /QRY %~1
EXAMPLE
  planted "a batch example that lets cmd.exe run what follows \"&\"" "ran a command" \
    batch_example "$work/unchecked.bat"
  planted "a batch example that passes a \"/\" on" "a query added a switch" \
    batch_example "$work/unchecked.bat"
  removed "$current"

  # The maintenance run's folder taken from the command line.
  current="$(broken "$good_current" moving \
    "UPDATE \`InstallExecuteSequence\` SET \`Condition\` = 'INSTALLEDFOLDER AND NOT INSTALLDIR' WHERE \`Action\` = 'KeepInstalledFolder'" \
    "UPDATE \`InstallUISequence\` SET \`Condition\` = 'INSTALLEDFOLDER AND NOT INSTALLDIR' WHERE \`Action\` = 'KeepInstalledFolder'")"
  expect "$(msiexec "$work/moving.log" /i "$(vorn_windows_path "$current")" HOST=archive1)" 0 "the install"
  cp "$ini" "$work/settings.before"
  planted "a repair given INSTALLDIR that moves the program" "the repair put into C:\\Elsewhere" \
    repair_given_folder
  removed "$current"

  # The guide's batches without their checks of the folder found.
  guide="$work/deployment.md"
  sed '/goto none$/d' docs/deployment.md >"$guide"
  planted "the guide's batches run without a folder" "deleted the current folder's files" guide_batches

  # A repair that records another InstallDir, the program left where it is.
  current="$(broken "$good_current" recording \
    "UPDATE \`Registry\` SET \`Value\` = '[INSTALLDIR][REINSTALL]' WHERE \`Name\` = 'InstallDir'")"
  expect "$(msiexec "$work/recording.log" /i "$(vorn_windows_path "$current")" HOST=archive1)" 0 "the install"
  cp "$ini" "$work/settings.before"
  planted "a repair given INSTALLDIR that records another InstallDir" "InstallDir is '" repair_given_folder
  removed "$current"

  # The settings file planted before the install kept (no RemoveFile row), or a property's
  # line written with more than its value.
  current="$good_current"
  old="$(broken "$good_old" keeping "DELETE FROM \`RemoveFile\`")"
  planted "a settings file found in the folder at a first install kept" \
    "the settings file is not what the properties give" install_with_properties
  removed "$old"
  old="$(broken "$good_old" more "UPDATE \`IniFile\` SET \`Value\` = '[HOST]x' WHERE \`IniFile\` = 'SettingHost'")"
  planted "a property's line written with more than its value" \
    "the settings file is not what the properties give" install_with_properties
  removed "$old"

  # Every settings component written again by a repair given its property.
  local rewriting=()
  for entry in "${settings[@]}"; do
    rewriting+=("UPDATE \`Component\` SET \`Condition\` = '${entry#*$'\t'}' WHERE \`Component\` = 'Setting${entry%%$'\t'*}'")
  done
  old="$(broken "$good_old" rewriting "${rewriting[@]}")"
  step "i686: $lower installed with properties" install_with_properties
  planted "a repair given HOST that rewrites the settings file" "the repair rewrote the settings file" \
    repair_with_property
  removed "$old"

  # The folder found by a directory locator, which finds nothing once the folder is gone.
  old="$good_old" current="$(broken "$good_current" directory-locator "UPDATE \`RegLocator\` SET \`Type\` = 0")"
  planted "a repair of a deleted folder that installs elsewhere" "did not put the program back" \
    repair_of_deleted_folder
  rm -f "$work"/*.log
}

# The self-test of the ZIPs: a developer ZIP with the user ZIP's root folder (what CPack's one
# top-level folder for every component gave).
self_test_zips() {
  local user developer
  user="$(echo "$packages"/VornDocumentFetcher-[0-9]*-i686.zip)"
  developer="$(echo "$packages"/VornDocumentFetcher-developer-*-i686.zip)"
  rm -rf "$root/same-root" && mkdir -p "$root/same-root"
  unzip -q "$developer" -d "$root/same-root"
  mv "$root/same-root/$(basename "$developer" .zip)" "$root/same-root/$(basename "$user" .zip)"
  (cd "$root/same-root" && zip -q -r developer.zip "$(basename "$user" .zip)")
  planted "a developer ZIP unpacking into the user ZIP's folder" "put vorndmsclntlib.dll beside" \
    unpacked_apart "$root/same-root/unpacked" "$user" "$root/same-root/developer.zip"
}

if [ -n "$self_test" ]; then
  echo "== ZIPs"
  self_test_zips
  self_test_cycle
else
  cycle i686 "Program Files (x86)"
  cycle x86_64 VornApps custom
fi
verdict="release${self_test:+ self-test}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "$verdict: FAIL (${#failed[@]} step(s)):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "$verdict: PASS"
