# Sourced: one Wine virtual desktop for every window of a prefix, and pictures of it.
# shellcheck shell=bash
#
#   vorn_wine_desktop WxH [TEMP_DIR]  every later process of $WINEPREFIX shows its windows in
#                                     one virtual desktop "Default" of that size (and gets
#                                     TEMP_DIR as TEMP and TMP); restarts the prefix's server
#   vorn_desktop_shot FILE            a PNG of that desktop's window (of the screen without one)
#
# Needs scripts/lib/wine-prefix.sh sourced and the prefix made. A process started with plain
# `wine` is then the program's own, so a script can stop and go on with it by its PID.

vorn_wine_desktop() {
  local settings="$WINEPREFIX/vorn-desktop.reg"
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"Desktop"="Default"\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"Default"="%s"\n' "$1"
    if [ -n "${2:-}" ]; then
      local temp
      temp="$(vorn_windows_path "$2" | sed 's/\\/\\\\/g')"
      printf '\n[HKEY_CURRENT_USER\\Environment]\n"TEMP"="%s"\n"TMP"="%s"\n' "$temp" "$temp"
    fi
  } >"$settings"
  timeout 60 wine regedit /S "$(vorn_windows_path "$settings")" </dev/null >/dev/null 2>&1 || {
    echo "could not write the Wine desktop settings" >&2
    return 1
  }
  # The desktop and the environment take effect for processes of a fresh server.
  vorn_wine_stop
  timeout 60 wineserver -w || true
  vorn_wine_prefix "$WINEPREFIX"
}

vorn_desktop_shot() {
  local id
  id="$(xwininfo -root -tree 2>/dev/null |
        sed -n 's/^ *\(0x[0-9a-f]*\) "Default - Wine desktop".*/\1/p' | head -1)"
  import -window "${id:-root}" "$1"
}
