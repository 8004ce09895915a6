#!/usr/bin/env bash
# Runs every fuzz target for SECONDS over its seeds, its regressions and the corpus it grew in
# earlier runs. A crash leaves its input in BUILD/crashes/<target>/ and fails the run; commit
# that input under fuzz/regressions/<target>/ once the cause is fixed.
# Usage: run.sh BUILD SECONDS [ASSETS]   (ASSETS: a built asset tree for the seeds)
set -uo pipefail
build=$1
seconds=$2
assets=${3:-$build/assets}
src="$(cd "$(dirname "$0")/.." && pwd)"
[ -d "$assets" ] || assets="$src/build/release/assets"
export QB_FUZZ_ASSETS="$assets"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

bash "$src/fuzz/collect-seeds.sh" "$(dirname "$assets")" "$build/seeds" "$build/fuzz/store_seeds"
failed=0
for exe in "$build"/fuzz/*_fuzz; do
  name=$(basename "$exe")
  mkdir -p "$build/corpus/$name" "$build/crashes/$name"
  log="$build/crashes/$name.log"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/crashes/$name/" -print_final_stats=1 \
    "$build/corpus/$name" "$build/seeds/$name" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $rc -ne 0 ]; then
    failed=1
    echo "$name: FAILED after ${runs:-?} runs (exit $rc); see $log"
    grep -m5 -E 'ERROR|SUMMARY|Test unit written' "$log"
  else
    echo "$name: ${seconds} s, ${runs:-?} runs, 0 crashes, corpus $(ls "$build/corpus/$name" | wc -l)"
  fi
done
exit $failed
