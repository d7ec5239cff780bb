#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a copy of its seed corpus, one fuzzer per core at a time (each is
# single-threaded, so the time each gets is the same as in turn); fails when any finds something, and shows
# that fuzzer's whole log.
#   fuzz/run.sh [seconds per fuzzer] [build folder]
set -euo pipefail
seconds=${1:-60}
build=${2:-build/fuzz}
cd "$(dirname "$0")/.."

run_fuzzer() {
  local fuzzer=$1 seconds=$2 build=$3
  local name work
  name=$(basename "$fuzzer")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/findings"
  cp -n fuzz/corpus/"${name%_fuzzer}"/* "$work/corpus/" 2>/dev/null || true
  # shellcheck disable=SC2046 # the options file holds several words
  if "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/findings/" \
    $(cat "fuzz/${name%_fuzzer}.options" 2>/dev/null) "$work/corpus" >"$work/log" 2>&1; then
    echo "== $name: ${seconds} s, nothing found; $(grep -E '^stat::number_of_executed_units' "$work/log")"
  else
    cat "$work/log"
    echo "== $name found a fault; its input is in $work/findings" >&2
    return 1
  fi
}
export -f run_fuzzer
printf '%s\n' "$build"/fuzz/*_fuzzer |
  xargs -P "$(nproc)" -I{} bash -c 'run_fuzzer "$1" "$2" "$3"' _ {} "$seconds" "$build"
