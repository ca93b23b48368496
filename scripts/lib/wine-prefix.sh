# Sourced: the one way a Wine prefix is made and served, for every script and test that uses Wine.
# shellcheck shell=bash
#
#   vorn_wine_env PREFIX          the environment of PREFIX (exported), nothing started
#   vorn_wine_prefix PREFIX [DPI] that; the prefix created once, a persistent server running, the
#                                 screen's dots per inch set when given, background services up
#   vorn_wine_stop                stops the prefix's server and whatever still runs in it
#   vorn_windows_path PATH        the name Wine's programs know a Unix path by (drive Z:)
#   vorn_locale_generated LOCALE  whether the system has LOCALE (e.g. ru_RU.UTF-8) generated
#   vorn_in_locale LOCALE CMD...  runs CMD with LOCALE for itself and every Wine process it
#                                 starts (their ANSI code page), failing when LOCALE is not
#                                 generated
#
# Wine's own processes get no terminal and no output pipe: started from a CTest test, they would
# hold on to its output and keep CTest waiting for the end of it.

vorn_wine_env() {
  export WINEPREFIX="$1"
  # Quiet unless the caller asks for Wine's channels (WINEDEBUG=+seh, or empty for its default).
  export WINEDEBUG="${WINEDEBUG--all}"
  # No Mono or Gecko installer dialog may wait for a click.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # Wine names files through the Unix locale: under C or POSIX a name beyond ASCII cannot be
  # created at all. C.UTF-8 is on every Debian, whatever the caller's own locale.
  export LC_ALL=C.UTF-8
}

# Wine's own fonts (Debian's fonts-wine) in the prefix's font folder: this Wine does not look
# for them where the package puts them, and without its Marlett the caption buttons draw as
# letters. Links, added when missing, so that an older prefix gets them too.
vorn_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  [ -d "$fonts" ] || return 0
  for font in /usr/share/wine/fonts/*; do
    [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ] && ln -s "$font" "$fonts/"
  done
  return 0
}

vorn_wine_prefix() {
  vorn_wine_env "$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating Wine prefix $WINEPREFIX (once)" >&2
    timeout 300 wineboot -i </dev/null >/dev/null 2>&1 || true
    timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  vorn_wine_fonts
  # A persistent server spares every Wine process the server's start-up wait. It must come
  # first: a server that another Wine process started is not made persistent afterwards.
  wineserver -p </dev/null >/dev/null 2>&1 || true  # already running for this prefix is fine
  if [ -n "${2:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f \
      </dev/null >/dev/null 2>&1
  fi
  # The background services start now, not from a later process whose output is waited on.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# locale -a lists ru_RU.UTF-8 as ru_RU.utf8.
vorn_locale_generated() {
  local codeset="${1#*.}"
  codeset="${codeset,,}"
  locale -a 2>/dev/null | grep -qxF "${1%%.*}.${codeset//-/}"
}

# Wine takes a process's ANSI code page and its file-name mapping from the process's own Unix
# locale, whatever the prefix's server was started under. A locale that is not generated would
# leave glibc in C, where Wine cannot name a file beyond ASCII: a test run under it would pass
# in the wrong code page or fail for the wrong reason, so it stops here instead.
vorn_in_locale() {
  local wanted="$1"
  shift
  if ! vorn_locale_generated "$wanted"; then
    echo "The locale $wanted is not generated; scripts/lib/install-deps.sh generates it." >&2
    return 1
  fi
  LC_ALL="$wanted" "$@"
}

# Relative paths are taken from the current folder, as a Unix program would.
vorn_windows_path() {
  local p="$1"
  [[ "$p" = /* ]] || p="$PWD/$p"
  p="Z:$p"
  printf '%s' "${p//\//\\}"
}

# Only ever a prefix named here: without one, wineserver would take the user's default prefix.
vorn_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
}
