#!/usr/bin/env bash
# Gathers the seed corpus of every fuzz target from the real inputs: the built layouts and
# sheets, the store files of the tests, the walkthroughs; and, given STORE_SEEDS (the store_seeds
# program), store files of every shape up to the 64 KiB the fuzzers take (a megabyte runs for
# seconds under libFuzzer; every test build replays the bigger ones instead).
# Usage: collect-seeds.sh BUILD OUT [STORE_SEEDS]
set -euo pipefail
build=$1
out=$2
store_seeds=${3:-}
src="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$out"/layout_fuzz "$out"/sheet_fuzz "$out"/store_fuzz "$out"/script_fuzz
copy() {  # target, files...
  local target=$1
  shift
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$out/$target/$(echo "${f#"$src"/}" | tr / _)"
  done
  return 0
}
shopt -s nullglob globstar
copy layout_fuzz "$build"/assets/**/*.ExportJson "$src"/tests/data/layouts/*
copy sheet_fuzz "$build"/assets/**/*.plist
copy store_fuzz "$src"/tests/data/store/*
if [ -n "$store_seeds" ]; then
  "$store_seeds" "$out/store_fuzz" 65536 >/dev/null
fi
copy script_fuzz "$src"/walkthroughs/*.qbs
for t in "$src"/fuzz/regressions/*/; do
  copy "$(basename "$t")" "$t"*
done
