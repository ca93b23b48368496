#!/usr/bin/env bash
# Builds the Windows Installer package of one release tree: wixl makes it from
# VornDocumentFetcher.wxs, msibuild adds what wixl has no element or attribute for.
#
# Usage: packaging/make-msi.sh BUILD_DIR OUT_DIR [VERSION]
#
# BUILD_DIR is a configured and built Windows tree; its packaging/msi-inputs.sh (written by
# Packaging.cmake) names the product, its maker, its version and the files. VERSION, when given,
# replaces the tree's version (tests build packages of other versions from the same files).
# Prints the path of the package it made. The same inputs give the same bytes: the summary's
# times are SOURCE_DATE_EPOCH (else 0) and the package code is derived from the inputs.
#
# How the settings entries behave on Windows Installer. Each settings key has a component of
# its own that holds only its IniFile row (written by WriteIniValues with action 0: add the
# line or replace the key's line) and, as its key path, a registry value under the product's
# key naming the version that wrote it. The component's condition is its property, and it is
# transitive (64): Windows Installer evaluates the condition again on every reinstall.
# RemoveIniValues is not sequenced, so no component's removal ever takes a line out.
#   - First install: a component is installed only when its property has a value; its line is
#     written. A property not given writes nothing.
#   - Repair or reinstall (msiexec /f..., Programs and Features, ConfigMgr): properties are not
#     remembered, so each condition is now false; a transitive component whose condition turns
#     false is removed (its registry value goes) instead of being reinstalled with an empty
#     value, and with RemoveIniValues absent its line stays.
#   - The same package again (msiexec /i of the installed MSI): maintenance mode; nothing is
#     installed again and properties on that command line are ignored.
#   - Major upgrade without properties: the new version installs no settings component; the
#     old version's are removed with it, taking only their registry values. No line changes.
#   - Major upgrade with properties: the components of the properties given are installed and
#     replace just their keys' lines; nothing else changes.
#   - Uninstall: the program's files, registry values and registration go; the settings file
#     stays as it is, hand edits included. The installer remembers no value, so a hand edit is only ever
#     replaced by a property given on a later command line.
# The program's file carries its version resource's FILEVERSION and language and no hash row:
# Windows Installer compares versioned files by version, and a package file said to have none
# loses to the installed one, leaving the folder without a program after an upgrade.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
# shellcheck source=/dev/null
. "$build/packaging/msi-inputs.sh"
# shellcheck source=packaging/msi-tables.sh
. "$here/msi-tables.sh"
: "${vorn_processor:?}" "${vorn_program:?}" "${vorn_user_guide:?}" "${vorn_icon:?}"
version="${3:-$vorn_version}"

# The UpgradeCode of each architecture never changes: it is what makes a later package replace an
# earlier one. The two architectures are two products, which can stand side by side.
case "$vorn_processor" in
  i686) arch=x86 win64=no folder=ProgramFilesFolder upgrade=C2C49CBD-4465-43A8-871E-627BC1144195 ;;
  x86_64) arch=x64 win64=yes folder=ProgramFiles64Folder upgrade=8D872B65-D3E8-4BD8-8CF4-AD792815782D ;;
  *) echo "make-msi: no package for processor $vorn_processor" >&2; exit 1 ;;
esac

# Codes derived from the UpgradeCode: a component keeps its code from version to version, and
# one version of the product always has the same ProductCode, so that reinstalling it repairs
# rather than adding a second copy.
code() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$upgrade" "$1"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$vorn_program" "$work/VornDocumentFetcher.exe"
cp "$vorn_user_guide" "$work/user-guide.md"
cp "$vorn_icon" "$work/VornDocumentFetcher.ico"
mkdir "$work/pictures"
# shellcheck disable=SC2154 # an array of msi-inputs.sh, possibly empty
[ ${#vorn_pictures[@]} -eq 0 ] || cp "${vorn_pictures[@]}" "$work/pictures/"

defines=(-D "ProductName=$vorn_product_name" -D "Manufacturer=$vorn_manufacturer"
         -D "Version=$version" -D "UpgradeCode=$upgrade" -D "ProductCode=$(code "product $version")"
         -D "ProgramFilesFolder=$folder" -D "Win64=$win64"
         -D "ProductKey=Software\\$vorn_manufacturer\\VornDocumentFetcher"
         -D "ProgramGuid=$(code component-Program)")
for setting in "${vorn_msi_settings[@]}"; do
  key="${setting%%:*}"
  defines+=(-D "Setting${key}Guid=$(code "component-Setting$key")")
done

# The guide's pictures in a "pictures" folder beside it, where its links point: one component
# per picture, the picture its key path, so that a repair brings back any one that is missing.
# Each component's code is derived from the picture's name. Unversioned: a hash row each.
picture_ids=() picture_queries=()
taken=""
{
  printf '<?xml version="1.0" encoding="utf-8"?>\n'
  printf '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">\n  <Fragment>\n'
  printf '    <DirectoryRef Id="INSTALLDIR">\n      <Directory Id="PICTURES" Name="pictures">\n'
  for picture in "${vorn_pictures[@]}"; do
    name="$(basename "$picture")"
    id="picture_$(printf '%s' "$name" | tr -c 'A-Za-z0-9_.' '_')"
    [[ " ${picture_ids[*]} " != *" $id "* ]] ||
      { echo "make-msi: two pictures make the identifier $id" >&2; exit 1; }
    picture_ids+=("$id")
    printf '        <Component Id="%s" Guid="%s" Win64="%s">\n' "$id" "$(code "component-picture-$name")" "$win64"
    printf '          <File Id="%s" Source="pictures/%s" KeyPath="yes"/>\n' "$id" "$name"
    printf '        </Component>\n'
    # 8.3 forms, unique within the folder (wixl writes the long names alone).
    if vorn_msi_short_name "$name"; then
      taken+="${name^^}"$'\n'
    else
      short="$(vorn_msi_short_form "$name" "$taken")" ||
        { echo "make-msi: no free 8.3 form for pictures/$name" >&2; exit 1; }
      taken+="$short"$'\n'
      picture_queries+=("UPDATE File SET FileName = '$short|$name' WHERE File = '$id'")
    fi
  done
  printf '      </Directory>\n    </DirectoryRef>\n    <ComponentGroup Id="Pictures">\n'
  for id in "${picture_ids[@]}"; do printf '      <ComponentRef Id="%s"/>\n' "$id"; done
  printf '    </ComponentGroup>\n  </Fragment>\n</Wix>\n'
} >"$work/pictures.wxs"

# The summary's times and those of the cabinet's files are the tree's, not the clock's; one
# zone for every build.
epoch="${SOURCE_DATE_EPOCH:-0}"
touch -d "@$epoch" "$work"/* "$work"/pictures/*
frozen=(env TZ=UTC faketime -f "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')")

msi="$out/VornDocumentFetcher-$version-$vorn_processor.msi"
rm -f "$msi"
# wixl takes the files by paths relative to the folder it runs in.
(cd "$work" && "${frozen[@]}" wixl -a "$arch" "${defines[@]}" -o "$msi" "$here/VornDocumentFetcher.wxs" \
  pictures.wxs)

# The IniFile table: one entry per key, in the key's component (see above).
{
  printf 'IniFile\tFileName\tDirProperty\tSection\tKey\tValue\tAction\tComponent_\n'
  printf 's72\tl255\tS72\tl96\tl128\tl255\ti2\ts72\n'
  printf 'IniFile\tIniFile\n'
  for setting in "${vorn_msi_settings[@]}"; do
    key="${setting%%:*}" property="${setting#*:}"
    printf 'Setting%s\tVORNDO~1.INI|VornDocumentFetcher.ini\tINSTALLDIR\tGENERAL\t%s\t[%s]\t0\tSetting%s\n' \
      "$key" "$key" "$property" "$key"
  done
} >"$work/IniFile.idt"
# The progress text of the ini action without the value: it may be the password.
{
  printf 'Action\tDescription\tTemplate\n'
  printf 's72\tL64\tL128\n'
  printf 'ActionText\tAction\n'
  printf 'WriteIniValues\tWriting the settings file\tFile: [1], Section: [2], Key: [3]\n'
} >"$work/ActionText.idt"

queries=("INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteIniValues', 5100)")
# Transitive (64), the key path a registry value (4), 64-bit (256) in the x86_64 package.
attributes=$((64 + 4))
[ "$win64" = yes ] && attributes=$((attributes + 256))
secure="$(vorn_msi_property "$msi" SecureCustomProperties)"
for setting in "${vorn_msi_settings[@]}"; do
  key="${setting%%:*}" property="${setting#*:}"
  queries+=("UPDATE Component SET Attributes = $attributes, Condition = '$property' WHERE Component = 'Setting$key'")
  secure="${secure:+$secure;}$property"
done


# The program's version and language from its version resource; versioned files have no hash.
resource="$(python3 "$here/pe-version.py" "$work/VornDocumentFetcher.exe")"
[ -n "$resource" ] || { echo "make-msi: VornDocumentFetcher.exe has no version resource" >&2; exit 1; }
queries+=("UPDATE File SET Version = '${resource% *}', Language = '${resource#* }' WHERE File = 'VornDocumentFetcher.exe'"
          "DELETE FROM MsiFileHash WHERE File_ = 'VornDocumentFetcher.exe'")
# 8.3 forms of the long names (wixl writes the long ones alone).
queries+=("UPDATE File SET FileName = 'VORNDO~1.EXE|VornDocumentFetcher.exe' WHERE File = 'VornDocumentFetcher.exe'"
          "UPDATE File SET FileName = 'USER-G~1.MD|user-guide.md' WHERE File = 'user_guide.md'"
          "UPDATE Directory SET DefaultDir = 'VORNDO~1|VornDocumentFetcher' WHERE Directory = 'INSTALLDIR'"
          "${picture_queries[@]}")

# An upgrade installs into the folder the installed version is in: Windows Installer remembers
# no INSTALLDIR= given at the first install, and the new version would otherwise land in the
# default folder, away from the settings file. AppSearch reads the folder from InstallDir (only
# when it exists: locator type 0, +16 for the 64-bit view); a plain property setter (51) makes
# it INSTALLDIR before costing, unless INSTALLDIR is given on the command line. Repair and
# uninstall take it too, so that they act on the folder the product is in.
locator=0
[ "$win64" = yes ] && locator=16
{
  printf 'Signature_\tRoot\tKey\tName\tType\n'
  printf 's72\ti2\ts255\tS255\tI2\n'
  printf 'RegLocator\tSignature_\n'
  printf 'InstalledFolder\t2\tSoftware\\%s\\VornDocumentFetcher\tInstallDir\t%s\n' "$vorn_manufacturer" "$locator"
} >"$work/RegLocator.idt"
{
  printf 'Property\tSignature_\n'
  printf 's72\ts72\n'
  printf 'AppSearch\tProperty\tSignature_\n'
  printf 'INSTALLEDFOLDER\tInstalledFolder\n'
} >"$work/AppSearch.idt"
# In both sequences: with a user interface, the client's costing fixes INSTALLDIR for the server.
queries+=("INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('KeepInstalledFolder', 51, 'INSTALLDIR', '[INSTALLEDFOLDER]')")
for table in InstallExecuteSequence InstallUISequence; do
  queries+=("INSERT INTO $table (Action, Sequence) VALUES ('AppSearch', 50)"
            "INSERT INTO $table (Action, Condition, Sequence) VALUES ('KeepInstalledFolder', 'INSTALLEDFOLDER AND NOT INSTALLDIR', 990)")
done

# Secure: the values given on the command line, and the folder found by the client's search,
# reach the installation's server side.
queries+=("UPDATE Property SET Value = '$secure;INSTALLEDFOLDER' WHERE Property = 'SecureCustomProperties'")

# ARPINSTALLLOCATION is set once costing has resolved the folder and before RegisterProduct
# records it (wixl sequences the action after InstallFinalize); a plain immediate property
# setter (51), without wixl's no-impersonation flag, which only a deferred action may carry.
queries+=("UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'SetInstallLocation'"
          "UPDATE CustomAction SET Type = 51 WHERE Action = 'SetInstallLocation'")

# The package code: new for every change of the inputs, the same for the same inputs.
inputs="$(find "$work" -type f | LC_ALL=C sort)"
mapfile -t inputs <<<"$inputs"
package_code="$(code "package $(cat "${inputs[@]}" "$here/VornDocumentFetcher.wxs" "$0" \
  "$here/msi-tables.sh" | sha256sum | cut -c1-64) $version $arch")"
template="$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p' | tr -d '\r')"

query_options=()
for q in "${queries[@]}"; do query_options+=(-q "$q"); done
(cd "$work" && "${frozen[@]}" msibuild "$msi" -i IniFile.idt -i ActionText.idt -i RegLocator.idt \
   -i AppSearch.idt "${query_options[@]}" \
   -s "$vorn_product_name $version" "$vorn_manufacturer" "$template" "{$package_code}")
echo "$msi"
