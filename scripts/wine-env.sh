# Sourced: one Wine prefix for this build tree, created once, and a running wine server.
# Usage: . scripts/wine-env.sh BUILD_DIR
vorn_build_dir="$(cd "$1" && pwd)"
export WINEPREFIX="$vorn_build_dir/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installer dialog may wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# A persistent server spares every Wine process the server's start-up wait.
wineserver -p 2>/dev/null || true  # already running for this prefix is fine
# Start the prefix's background services now: started from a test, they would inherit its
# output pipe and keep CTest waiting for the end of it.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
vorn_wine_stop() { wineserver -k 2>/dev/null || true; }
