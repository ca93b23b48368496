#!/usr/bin/env bash
# Benchmarks: fetch run per item (native), start-up, whole runs against their floor, memory and
# sizes; prints one table.
#
# Usage: scripts/bench.sh
# Environment: VORN_BENCH_BUILD  prefix of the build trees (default build/bench: the trees
#                                build/bench-native, build/bench-win32 and build/bench-win64)
#              VORN_BENCH_ROUNDS hyperfine rounds (default 5); VORN_BENCH_RUNS runs per command
#                                and round (default 10)
# Figures only: nothing here passes or fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows programs need a display; Xvfb when there is none.
if [ "${VORN_DISPLAY_OF:-}" != "$0" ]; then
  scripts/lib/install-deps.sh
  exec scripts/lib/with-display.sh "$0" "$@"
fi

prefix="${VORN_BENCH_BUILD:-build/bench}"
rounds="${VORN_BENCH_ROUNDS:-5}"
runs="${VORN_BENCH_RUNS:-10}"
jobs="$(nproc)"
native="$prefix-native" win32="$prefix-win32" win64="$prefix-win64"
# The archive of the whole runs: documents found by the search, image items in each.
documents=20 items=5
out="$win32/bench-results"
rm -rf "$out"
mkdir -p "$out"

echo "== Building (native Release; i686 and x86_64 MinSizeRel, as shipped)" >&2
cmake --preset bench-native -B "$native" >/dev/null
cmake --build "$native" -j "$jobs" --target fetch_bench >/dev/null
cmake --preset bench-win32 -B "$win32" >/dev/null
cmake --preset bench-win64 -B "$win64" >/dev/null
cmake --build "$win32" -j "$jobs" --target VornDocumentFetcher vorndmsclntlib bench_window \
  bench_floor bare_loop box_answerer answer_hook >/dev/null
cmake --build "$win64" -j "$jobs" --target VornDocumentFetcher >/dev/null

echo "== 1. Fetch run per item, native" >&2
# The sizes' repetitions interleaved in one process, so that the machine's load changes fall on
# all of them; then one short process per size, so that each peak RSS is that size's own.
"$native/bench/fetch_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/native.json" 2>/dev/null
for n in 1000 10000 30000; do
  "$native/bench/fetch_bench" --benchmark_filter="BM_FetchRunItems/$n\$" --benchmark_min_time=0.2 \
    --benchmark_format=json >"$out/native-rss-$n.json" 2>/dev/null
done

echo "== Wine prefix and the archive of $documents documents x $items items" >&2
. scripts/lib/wine-prefix.sh
vorn_wine_prefix "$(cd "$win32" && pwd)/wineprefix"
# Without a window manager Wine waits 2 s for one at every window's unmapping; unmanaged
# windows need none, which is what a desktop with a window manager costs.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The prefix's theme (Wine's "Light", a new prefix's default) draws the bar, as the fetcher's
# users see it; on also in a prefix where an earlier version of this script left it off.
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d 1 \
  /f >/dev/null 2>&1 </dev/null
work="$win32/bench-run"
app="$work/app"
rm -rf "$work"
mkdir -p "$app"
cp "$win32/app/win32/VornDocumentFetcher.exe" "$win32/localarchive/vorndmsclntlib.dll" \
  "$win32/bench/bare_loop.exe" "$app/"
python3 - "$work" "$documents" "$items" <<'EOF'
import os, sys
work, document_count, item_count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
archive = os.path.join(work, "archives", "BENCH")
os.makedirs(archive)
with open(os.path.join(work, "app", "vorndmsclntlib.ini"), "w") as f:
    f.write("[LOCALARCHIVE]\nArchiveRoot=../archives\n")
documents = ["docid\tnid\tversion\trevision\tcreation_date\tflags\tc1001"]
items = ["docid\tdataid\tname\tkind\tfile"]
page = bytes(range(256)) * 256  # 64 KiB, about one scanned page
for d in range(1, document_count + 1):
    documents.append(f"D{d}\t{d}\t1\t1\t2024-01-{d:02d}\t0\tQ20")
    os.makedirs(os.path.join(archive, f"D{d}"))
    for i in range(1, item_count + 1):
        data_id = d * 100 + i
        items.append(f"D{d}\t{data_id}\tpage{i}.tif\t2000\tD{d}/{data_id}.tif")
        with open(os.path.join(archive, f"D{d}", f"{data_id}.tif"), "wb") as f:
            f.write(page)
with open(os.path.join(archive, "documents.tsv"), "w") as f:
    f.write("\n".join(documents) + "\n")
with open(os.path.join(archive, "data.tsv"), "w") as f:
    f.write("\n".join(items) + "\n")
EOF

# The message boxes are answered inside the fetcher's own process by a CBT hook, the moment
# they activate: no poller's delay, no person's, and the box is still built and shown.
wine "$win32/bench/box_answerer.exe" >"$out/answerer.out" 2>&1 </dev/null &
answerer=$!
cleanup() { kill "$answerer" 2>/dev/null || true; vorn_wine_stop; }
trap cleanup EXIT
for _ in $(seq 100); do grep -q READY "$out/answerer.out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/answerer.out" || { cat "$out/answerer.out" >&2; exit 1; }

# The measured commands, each an array of its words: cmd_<name>, a - in the name as _.
# Switches as separate words: Wine joins them with single blanks, giving the argument text.
fetch_args=(/HST localhost/PRT 4000/USR bench/PWD x/MDL VIEW/QRY Q20/ARC BENCH/PRG viewer.exe)
# shellcheck disable=SC2034 # read through pick's name reference
{
  cmd_window=(wine "$win32/bench/bench_window.exe")
  cmd_window_box=(wine "$win32/bench/bench_window.exe" --box)
  cmd_floor=(wine "$win32/bench/bench_floor.exe" "$documents" "$items")
  cmd_fetcher_missing=(wine "$app/VornDocumentFetcher.exe")
  cmd_fetcher_20x5=(wine "$app/VornDocumentFetcher.exe" "${fetch_args[@]}")
  cmd_bare_loop=(wine "$app/bare_loop.exe" localhost 4000 bench x VIEW Q20 BENCH)
  cmd_console_exit=(wine "$app/bare_loop.exe")
}
# pick NAME: that command's words into the array command.
pick() {
  local -n words="cmd_${1//-/_}"
  command=("${words[@]}")
}

echo "== Check runs" >&2
# Each measured command must do its whole job, or its time means nothing.
temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
files=$((documents * items))
touch "$out/stamp"
sleep 1
pick fetcher-20x5
timeout 30 "${command[@]}" >/dev/null 2>&1 </dev/null
fetched="$(find "$temp" -name 'VORN_*.tif' -newer "$out/stamp" | wc -l)"
[ "$fetched" -eq "$files" ] ||
  { echo "the fetcher downloaded $fetched files, not $files" >&2; exit 1; }
pick floor
timeout 30 "${command[@]}" >/dev/null 2>&1 </dev/null ||
  { echo "the floor program failed" >&2; exit 1; }
pick bare-loop
[ "$("${command[@]}" 2>/dev/null | tr -d '\r')" = "$files" ] || { echo "the bare loop failed" >&2; exit 1; }
pick fetcher-missing
timeout 30 "${command[@]}" >/dev/null 2>&1 </dev/null || true
pick window-box
timeout 30 "${command[@]}" >/dev/null 2>&1 </dev/null

echo "== 2, 3. Whole processes under Wine: $rounds rounds of $runs runs" >&2
# Rounds interleave the commands, so that a change in the machine's load falls on all of them.
# hyperfine -N splits a command's text as a shell would: each word goes to it quoted.
# hyperfine_args NAME...: the named commands as hyperfine's arguments, into the array args.
hyperfine_args() {
  args=()
  for name in "$@"; do
    pick "$name"
    args+=(--command-name "$name" "${command[*]@Q}")
  done
}
hyperfine_args window window-box floor fetcher-missing fetcher-20x5 bare-loop console-exit
for r in $(seq "$rounds"); do
  hyperfine -N -i -w 2 -r "$runs" --export-json "$out/hyperfine-$r.json" "${args[@]}" >/dev/null 2>&1
done

echo "== 4. Peak memory and sizes" >&2
for name in window fetcher-missing fetcher-20x5 bare-loop; do
  pick "$name"
  for _ in 1 2 3 4 5; do
    /usr/bin/time -q -f "%M" -a -o "$out/rss-$name.txt" "${command[@]}" >/dev/null 2>&1 </dev/null || true
  done
done
{
  echo "size_i686 $(stat -c %s "$win32/app/win32/VornDocumentFetcher.exe")"
  echo "size_x86_64 $(stat -c %s "$win64/app/win32/VornDocumentFetcher.exe")"
} >"$out/sizes.txt"
{
  i686-w64-mingw32-objdump -p "$win32/app/win32/VornDocumentFetcher.exe"
  x86_64-w64-mingw32-objdump -p "$win64/app/win32/VornDocumentFetcher.exe"
} | sed -n 's/^\tDLL Name: //p' >"$out/imports.txt"

python3 bench/report.py "$out"
