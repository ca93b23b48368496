#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time over a scratch copy of its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60]. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
targets=(fuzz_settings fuzz_settings_file fuzz_statement fuzz_fetch)

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The kept corpus under tests/fuzz stays as it is: the runs work on scratch copies only.
# Every kept input is replayed first. Seeds named slow-* (listings of some 32768 lines, a quarter
# of a second each) are replayed only: mutating them would leave little time for anything else.
scratch=build/fuzz/scratch
rm -rf "$scratch"
status=0
rows=()
report() {
  grep -E -A4 "PROPERTY BROKEN|ERROR: |runtime error|SUMMARY" "$1" | head -40 >&2 || true
  ls "$dir"/findings/* >&2 2>/dev/null || true
}
for target in "${targets[@]}"; do
  dir="$scratch/$target"
  fuzzer=build/fuzz/tests/fuzz/"$target"
  mkdir -p "$dir/replay" "$dir/corpus" "$dir/findings"
  cp tests/fuzz/corpus/"$target"/* "$dir/replay/"
  find "$dir/replay" -type f ! -name 'slow-*' -exec cp {} "$dir/corpus/" \;
  seeds=$(find "$dir/replay" -type f | wc -l)
  echo "== $target: replay $seeds kept inputs, then ${seconds} s of fuzzing"
  result=ok
  if ! "$fuzzer" -runs=0 -timeout=10 -artifact_prefix="$dir/findings/" "$dir/replay" \
      >"$dir/replay.log" 2>&1; then
    result=FINDING
    status=1
    report "$dir/replay.log"
  fi
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1; then
    result=FINDING
    status=1
    report "$dir/log"
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
  files=$(find "$dir/corpus" -type f | wc -l)
  bytes=$(du -sb "$dir/corpus" | cut -f1)
  rows+=("$(printf '%-16s %12s %8s %6s %7s %10s  %s' "$target" "${execs:-?}" "${rate:-?}" \
    "$seeds" "$files" "$bytes" "$result")")
done

printf '\n%-16s %12s %8s %6s %7s %10s  %s\n' target executions exec/s seeds corpus bytes result
printf '%s\n' "${rows[@]}"
[ "$status" -eq 0 ] || echo "fuzz: findings above; inputs kept in $scratch/*/findings" >&2
exit "$status"
