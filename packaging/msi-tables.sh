# Reading a built MSI's tables with msiinfo, and the table rules of Windows Installer that Wine's
# msiexec does not apply; sourced by make-msi.sh and the release test.
# shellcheck shell=bash

# The settings the package writes: settings-file key, the public property that sets it. Each has
# a component named Setting<key>.
vorn_msi_settings=(Host:HOST Port:PORT UserName:ARCHIVEUSER Password:PASSWORD Module:MODULE
                   Program:PROGRAM)

# vorn_msi_table MSI NAME: one table as msiinfo exports it, without the CR that ends each line
# (only that one: a CR inside a value is the package's own and must stay visible).
vorn_msi_table() { msiinfo export "$1" "$2" | sed 's/\r$//'; }

# vorn_msi_rows MSI NAME: the table's rows without msiinfo's three header lines.
vorn_msi_rows() { vorn_msi_table "$1" "$2" | tail -n +4; }

# vorn_msi_property MSI NAME: a value of the package's Property table.
vorn_msi_property() { vorn_msi_table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }

# vorn_msi_long_name NAME: the long part of a Filename value ("SHORT~1.EXT|Long name.ext").
vorn_msi_long_name() { printf '%s\n' "${1#*|}"; }

# vorn_msi_short_name NAME: succeeds when NAME is an 8.3 name: up to eight characters, optionally a
# dot and up to three, none of the reserved.
vorn_msi_short_name() { grep -qxE '[^]["\\/:*?<>|+,;= .]{1,8}(\.[^]["\\/:*?<>|+,;= .]{1,3})?' <<<"$1"; }

# vorn_msi_short_form NAME TAKEN: the 8.3 form Windows would give NAME (the first six of its
# name's allowed characters, ~N, the first three of its extension's), upper case, with the
# lowest N whose form is not among TAKEN (a line each, upper case). Fails past ~9.
vorn_msi_short_form() {
  local stem="${1%.*}" extension="" n form
  [[ "$1" == *.* ]] && extension="${1##*.}"
  stem="$(tr -d ']["\\/:*?<>|+,;= .' <<<"${stem^^}" | cut -c1-6)"
  extension="$(tr -d ']["\\/:*?<>|+,;= .' <<<"${extension^^}" | cut -c1-3)"
  for n in 1 2 3 4 5 6 7 8 9; do
    form="$stem~$n${extension:+.$extension}"
    grep -qxF -- "$form" <<<"$2" || { echo "$form"; return 0; }
  done
  return 1
}

# vorn_msi_check_windows_rules MSI: the rules real Windows Installer applies and Wine does not.
# Prints one line per broken rule and fails when there is any.
#   - Each PE file's File.Version and Language are those of its version resource, and it has no
#     MsiFileHash row: an upgrade compares the file on disk with the package's by version, and
#     a versioned file on disk beats a package file said to have none.
#   - Every component has a key path naming its own file or registry value (ICE18).
#   - Every file, folder and settings-file name that is not 8.3 carries its 8.3 form, "short|long"
#     (ICE03), and no two files of one folder share an 8.3 name.
#   - The settings components as the repair- and upgrade-proof design needs them (see
#     make-msi.sh): conditioned on their property, transitive, not permanent, their key path a
#     registry value, one settings entry each written with action 0; no RemoveIniValues.
#   - The password's property appears in no table but the settings entry.
#   - Sequence order (ICE27, ICE63, ICE82) and 64-bit components where they belong (ICE80).
vorn_msi_check_windows_rules() {
  local msi="$1" broken=0 work
  work="$(mktemp -d)"
  for table in File MsiFileHash Component Directory IniFile Registry InstallExecuteSequence; do
    vorn_msi_rows "$msi" "$table" >"$work/$table"
  done
  msiextract -C "$work/files" "$msi" >/dev/null
  rule() { echo "  broken: $*"; broken=1; }

  local id component name fileversion language attributes long found resource
  # Fields split at a separator that is not white space: empty columns stay columns.
  while IFS=$'\037' read -r id component name _ fileversion language _ _; do
    long="$(vorn_msi_long_name "$name")"
    found="$(find "$work/files" -type f -name "$long" | head -n 1)"
    [ -n "$found" ] || { rule "File $id: no file $long in the cabinet"; continue; }
    resource="$(python3 "$(dirname "${BASH_SOURCE[0]}")/pe-version.py" "$found")"
    if [ -n "$resource" ]; then
      [ "$fileversion" = "${resource% *}" ] ||
        rule "File $id: Version '$fileversion', its version resource says ${resource% *}"
      [ "$language" = "${resource#* }" ] ||
        rule "File $id: Language '$language', its version resource says ${resource#* }"
    fi
    if [ -n "$fileversion$resource" ] && awk -F'\t' -v f="$id" '$1 == f { x = 1 } END { exit !x }' "$work/MsiFileHash"; then
      rule "File $id: versioned, yet it has an MsiFileHash row"
    fi
  done < <(tr '\t' '\037' <"$work/File")

  local keypath
  while IFS=$'\037' read -r component _ _ attributes _ keypath; do
    if [ -z "$keypath" ]; then
      rule "Component $component: no key path"
    elif [ $((attributes & 4)) -ne 0 ]; then
      awk -F'\t' -v r="$keypath" -v c="$component" '$1 == r && $6 == c { x = 1 } END { exit !x }' \
        "$work/Registry" || rule "Component $component: key path $keypath is not one of its registry values"
    else
      awk -F'\t' -v f="$keypath" -v c="$component" '$1 == f && $2 == c { x = 1 } END { exit !x }' \
        "$work/File" || rule "Component $component: key path $keypath is not one of its files"
    fi
  done < <(tr '\t' '\037' <"$work/Component")

  names() {
    cut -f3 "$work/File" | sed 's/^/File /'
    # The root (SourceDir) and "." (the parent folder itself) are no names.
    awk -F'\t' '$2 != "" && $3 != "." { print "Directory " $3 }' "$work/Directory"
    cut -f2 "$work/IniFile" | sed 's/^/IniFile /'
  }
  local table value
  while read -r table value; do
    if [[ "$value" == *"|"* ]]; then
      vorn_msi_short_name "${value%%|*}" || rule "$table name $value: '${value%%|*}' is not an 8.3 name"
    else
      vorn_msi_short_name "$value" || rule "$table name $value: no 8.3 short form"
    fi
  done < <(names | sort -u)
  # Two files of one folder with one 8.3 name: where Windows Installer installs by short names
  # (SHORTFILENAMES, a volume without long names) the second would overwrite the first.
  awk -F'\t' 'NR == FNR { folder[$1] = $3; next }
    { n = $3; sub(/\|.*/, "", n); n = toupper(n); k = folder[$2] SUBSEP n
      if (k in seen) print "  broken: File " $1 " and File " seen[k] ": one 8.3 name " n " in one folder"
      seen[k] = $1 }' "$work/Component" "$work/File" | grep . && broken=1

  local entry key property
  for entry in "${vorn_msi_settings[@]}"; do
    key="${entry%%:*}" property="${entry#*:}" component="Setting$key"
    awk -F'\t' -v c="$component" -v p="$property" '
      $1 == c { x = 1; a = $4
                if ($5 != p) print "  broken: Component " c ": condition \"" $5 "\", not " p
                if (int(a / 64) % 2 != 1) print "  broken: Component " c ": not transitive (64): a repair would write it with an empty value"
                if (int(a / 16) % 2 == 1) print "  broken: Component " c ": permanent (16): its registry key path would outlive the product"
                if (int(a / 4) % 2 != 1) print "  broken: Component " c ": its key path is not a registry value" }
      END { if (!x) print "  broken: no component " c }' "$work/Component" | grep . && broken=1
    [ "$(awk -F'\t' -v c="$component" '$8 == c' "$work/IniFile" | wc -l)" -eq 1 ] ||
      rule "Component $component: not exactly one settings entry"
    awk -F'\t' -v c="$component" -v k="$key" -v p="[$property]" \
      '$8 == c && $4 == "GENERAL" && $5 == k && $6 == p && $7 == 0 { x = 1 } END { exit !x }' \
      "$work/IniFile" || rule "Component $component: its entry is not GENERAL/$key=[$property], action 0"
    ! awk -F'\t' -v c="$component" '$2 == c { x = 1 } END { exit !x }' "$work/File" ||
      rule "Component $component: holds a file"
  done
  grep -q '^WriteIniValues	' "$work/InstallExecuteSequence" || rule "WriteIniValues is not sequenced"
  ! grep -q '^RemoveIniValues	' "$work/InstallExecuteSequence" ||
    rule "RemoveIniValues is sequenced: a component's removal would take its line out of the settings file"

  # Sequence order: one number per action (ICE82); what changes the machine between
  # InstallInitialize and InstallFinalize (ICE27); RemoveExistingProducts between InstallValidate
  # and InstallInitialize (ICE63).
  awk -F'\t' '{ seq[$1] = $3; if ($3 in by) print "  broken: actions " by[$3] " and " $1 " share sequence number " $3; by[$3] = $1 }
    END {
      n = split("ProcessComponents RemoveRegistryValues RemoveFiles InstallFiles WriteRegistryValues WriteIniValues RegisterProduct PublishFeatures PublishProduct", inside, " ")
      for (i = 1; i <= n; i++) if ((inside[i] in seq) && !(seq["InstallInitialize"] < seq[inside[i]] && seq[inside[i]] < seq["InstallFinalize"]))
        print "  broken: " inside[i] " is not between InstallInitialize and InstallFinalize"
      if (!(seq["InstallValidate"] < seq["RemoveExistingProducts"] && seq["RemoveExistingProducts"] < seq["InstallInitialize"]))
        print "  broken: RemoveExistingProducts is not between InstallValidate and InstallInitialize"
    }' "$work/InstallExecuteSequence" | grep . && broken=1
  # 64-bit components (256) exactly in the x64 package, whose folder is the 64-bit one (ICE80).
  local template
  template="$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p' | tr -d '\r')"
  awk -F'\t' -v x64="$([[ "$template" == x64\;* ]] && echo 1 || echo 0)" '
    { if (int($4 / 256) % 2 != x64) print "  broken: Component " $1 ": 64-bit attribute " (x64 ? "missing in" : "set in") " a " (x64 ? "64" : "32") "-bit package" }' \
    "$work/Component" | grep . && broken=1
  if [[ "$template" == x64\;* ]]; then
    grep -qP '^INSTALLDIR\tProgramFiles64Folder\t' "$work/Directory" || rule "x64 package not installed into ProgramFiles64Folder"
  else
    grep -qP '^INSTALLDIR\tProgramFilesFolder\t' "$work/Directory" || rule "x86 package not installed into ProgramFilesFolder"
  fi

  for table in $(msiinfo tables "$msi" | tr -d '\r'); do
    case "$table" in IniFile | Property | _SummaryInformation | _ForceCodepage) continue ;; esac
    ! vorn_msi_rows "$msi" "$table" | grep -q '\[PASSWORD\]' ||
      rule "table $table refers to [PASSWORD]: the password is written elsewhere than the settings file"
  done
  rm -rf "$work"
  return "$broken"
}
