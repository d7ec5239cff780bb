#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a copy of its seed corpus, one fuzzer per core at a time (each is
# single-threaded, so each gets the time it would get in turn); fails when any fails, and then shows that
# fuzzer's whole log. An input that runs longer than 30 s counts as a hang, unless its options say otherwise.
#   fuzz/run.sh [seconds per fuzzer] [build folder]
set -euo pipefail
seconds=${1:-60}
build=${2:-build/fuzz}
cd "$(dirname "$0")/.."
shopt -s nullglob
fuzzers=("$build"/fuzz/*_fuzzer)
if ((${#fuzzers[@]} == 0)); then
  echo "fuzz/run.sh: no fuzzer in $build/fuzz; 'cmake --workflow --preset fuzz' builds them" >&2
  exit 1
fi

run_fuzzer() {
  local fuzzer=$1 seconds=$2 build=$3
  local name work status=0
  name=$(basename "$fuzzer")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/findings"
  rm -f "$work/failed"
  cp -n fuzz/corpus/"${name%_fuzzer}"/* "$work/corpus/" 2>/dev/null || true
  # shellcheck disable=SC2046 # the options file holds several words
  "$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    $(cat "fuzz/${name%_fuzzer}.options" 2>/dev/null) "$work/corpus" >"$work/log" 2>&1 || status=$?
  if ((status == 0)); then
    echo "== $name: ${seconds} s, nothing found; $(grep -E '^stat::number_of_executed_units' "$work/log")"
  else
    echo "== $name failed (exit $status); what it found is in $work/findings"
    touch "$work/failed"
    return 1
  fi
}
export -f run_fuzzer
failed=0
printf '%s\0' "${fuzzers[@]}" | xargs -0 -P "$(nproc)" -I{} bash -c 'run_fuzzer "$1" "$2" "$3"' _ {} \
  "$seconds" "$build" || failed=1
# The logs of the fuzzers that failed, whole and one after another.
for fuzzer in "${fuzzers[@]}"; do
  work="$build/fuzz-work/$(basename "$fuzzer")"
  if [ -e "$work/failed" ]; then
    echo "== the log of $(basename "$fuzzer"):"
    cat "$work/log"
  fi
done
exit "$failed"
