#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time over a scratch copy of its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60]. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
targets=(fuzz_settings fuzz_settings_file fuzz_statement fuzz_fetch)

scripts/lib/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The kept corpus under tests/fuzz stays as it is: the runs work on scratch copies only.
# Every kept input is replayed first. Seeds named slow-* (listings of some 32768 lines, once a
# quarter of a second each, some 50 to 180 ms now) are replayed only: in a one-minute run,
# mutating them would still leave little time for anything else.
scratch=build/fuzz/scratch
rm -rf "$scratch"
# fuzz_one TARGET: replays and fuzzes one target; its table row in its folder's row file. The
# targets run side by side, each on one core: the run takes a minute, not a minute a target.
fuzz_one() {
  local target="$1" dir="$scratch/$1" fuzzer="build/fuzz/tests/fuzz/$1" seeds result=ok
  mkdir -p "$dir/replay" "$dir/corpus" "$dir/findings"
  cp tests/fuzz/corpus/"$target"/* "$dir/replay/"
  find "$dir/replay" -type f ! -name 'slow-*' -exec cp {} "$dir/corpus/" \;
  seeds=$(find "$dir/replay" -type f | wc -l)
  echo "== $target: replay $seeds kept inputs, then ${seconds} s of fuzzing"
  if ! "$fuzzer" -runs=0 -timeout=10 -artifact_prefix="$dir/findings/" "$dir/replay" \
      >"$dir/replay.log" 2>&1; then
    result=FINDING
    report "$dir" replay.log
  fi
  # Inputs are picked for mutation less often the slower they run: left to the default, the
  # long listings a grown corpus holds take most of the run's time.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -entropic_scale_per_exec_time=1 -artifact_prefix="$dir/findings/" "$dir/corpus" \
      >"$dir/log" 2>&1; then
    result=FINDING
    report "$dir" log
  fi
  local execs rate files bytes
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
  files=$(find "$dir/corpus" -type f | wc -l)
  bytes=$(du -sb "$dir/corpus" | cut -f1)
  printf '%-18s %12s %8s %6s %7s %10s  %s\n' "$target" "${execs:-?}" "${rate:-?}" \
    "$seeds" "$files" "$bytes" "$result" >"$dir/row"
  [ "$result" = ok ]
}
# report DIR LOG: what a finding left.
report() {
  grep -E -A4 "PROPERTY BROKEN|ERROR: |runtime error|SUMMARY" "$1/$2" | head -40 >&2 || true
  ls "$1"/findings/* >&2 2>/dev/null || true
}

pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

printf '\n%-18s %12s %8s %6s %7s %10s  %s\n' target executions exec/s seeds corpus bytes result
for target in "${targets[@]}"; do
  cat "$scratch/$target/row"
done
[ "$status" -eq 0 ] || echo "fuzz: findings above; inputs kept in $scratch/*/findings" >&2
exit "$status"
