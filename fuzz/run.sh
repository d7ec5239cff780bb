#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a copy of its seed corpus; fails on the first finding.
#   fuzz/run.sh [seconds per fuzzer] [build folder]
set -euo pipefail
seconds=${1:-60}
build=${2:-build/fuzz}
cd "$(dirname "$0")/.."
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/findings"
  cp -n fuzz/corpus/"${name%_fuzzer}"/* "$work/corpus/" 2>/dev/null || true
  echo "== $name for ${seconds} s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/findings/" \
    $(cat "fuzz/${name%_fuzzer}.options" 2>/dev/null) "$work/corpus"
done
