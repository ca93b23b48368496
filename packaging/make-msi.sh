#!/usr/bin/env bash
# Builds the Windows Installer package of one release tree: wixl makes it from
# VornDocumentFetcher.wxs, msibuild adds the settings-file entries that wixl has no element for.
#
# Usage: packaging/make-msi.sh BUILD_DIR OUT_DIR [VERSION]
#
# BUILD_DIR is a configured and built Windows tree; its packaging/msi-inputs.sh (written by
# Packaging.cmake) names the product, its maker, its version and the files. VERSION, when given,
# replaces the tree's version (tests build packages of other versions from the same files).
# Prints the path of the package it made.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
# shellcheck source=/dev/null
. "$build/packaging/msi-inputs.sh"
# shellcheck source=packaging/msi-tables.sh
. "$here/msi-tables.sh"
: "${vorn_processor:?}" "${vorn_program:?}" "${vorn_user_guide:?}"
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

# Settings-file key, the public property that sets it, its component.
settings=(Host:HOST Port:PORT UserName:ARCHIVEUSER Password:PASSWORD Module:MODULE Program:PROGRAM)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$vorn_program" "$work/VornDocumentFetcher.exe"
cp "$vorn_user_guide" "$work/user-guide.md"

defines=(-D "ProductName=$vorn_product_name" -D "Manufacturer=$vorn_manufacturer"
         -D "Version=$version" -D "UpgradeCode=$upgrade" -D "ProductCode=$(code "product $version")"
         -D "ProgramFilesFolder=$folder" -D "Win64=$win64"
         -D "ProgramGuid=$(code component-Program)")
for setting in "${settings[@]}"; do
  key="${setting%%:*}"
  defines+=(-D "Setting${key}Guid=$(code "component-Setting$key")")
done

msi="$out/VornDocumentFetcher-$version-$vorn_processor.msi"
rm -f "$msi"
# wixl takes the files by paths relative to the folder it runs in.
(cd "$work" && wixl -a "$arch" "${defines[@]}" -o "$msi" "$here/VornDocumentFetcher.wxs")

# The IniFile table: one entry per key, written by WriteIniValues with action 0 (add or replace
# the line). Each entry's component is installed only when its property has a value, so a
# property not given writes nothing. The components are permanent (attribute 16): Windows
# Installer never takes their entries back, neither when a major upgrade removes the older
# version nor on uninstall, so the settings file stays the administrator's.
{
  printf 'IniFile\tFileName\tDirProperty\tSection\tKey\tValue\tAction\tComponent_\n'
  printf 's72\tl255\tS72\tl96\tl128\tl255\ti2\ts72\n'
  printf 'IniFile\tIniFile\n'
  for setting in "${settings[@]}"; do
    key="${setting%%:*}" property="${setting#*:}"
    printf 'Setting%s\tVORNDO~1.INI|VornDocumentFetcher.ini\tINSTALLDIR\tGENERAL\t%s\t[%s]\t0\tSetting%s\n' \
      "$key" "$key" "$property" "$key"
  done
} >"$work/IniFile.idt"
# The progress texts of the two ini actions without the value: it may be the password.
{
  printf 'Action\tDescription\tTemplate\n'
  printf 's72\tL64\tL128\n'
  printf 'ActionText\tAction\n'
  printf 'WriteIniValues\tWriting the settings file\tFile: [1], Section: [2], Key: [3]\n'
  printf 'RemoveIniValues\tRemoving settings file entries\tFile: [1], Section: [2], Key: [3]\n'
} >"$work/ActionText.idt"

queries=(
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveIniValues', 3100)"
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteIniValues', 5100)"
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveFolders', 3600)"
  "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('CreateFolders', 3700)")
attributes=16
[ "$win64" = yes ] && attributes=$((attributes + 256))
secure="$(vorn_msi_property "$msi" SecureCustomProperties)"
for setting in "${settings[@]}"; do
  key="${setting%%:*}" property="${setting#*:}"
  queries+=("UPDATE Component SET Attributes = $attributes, Condition = '$property' WHERE Component = 'Setting$key'")
  secure="${secure:+$secure;}$property"
done
# Secure: the values given on the command line reach the installation's server side.
queries+=("UPDATE Property SET Value = '$secure' WHERE Property = 'SecureCustomProperties'")
query_options=()
for q in "${queries[@]}"; do query_options+=(-q "$q"); done
(cd "$work" && msibuild "$msi" -i IniFile.idt -i ActionText.idt "${query_options[@]}")
echo "$msi"
