#!/bin/bash
# Runs QUORVA on one pair under address-space limits (`ulimit -v`) from FIRST to LAST megabytes in steps of
# STEP, and fails at the first run that does not end as a user must see it end: a verdict (status 0), or
# status 1 with every line of standard error a `QUORVA:` line — never a signal, a hang or a stray message.
#
#   memory_limit_sweep.sh PROGRAM FIRST LAST STEP -- ARGUMENTS...
set -u
program=$1 first=$2 last=$3 step=$4
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for ((megabytes = first; megabytes <= last; megabytes += step)); do
  (
    cd "$work" || exit 99
    ulimit -v $((megabytes * 1024))
    exec timeout 600 "$program" "$@" >out.txt 2>err.txt
  )
  status=$?
  outcome="status $status"
  if [ $status -eq 0 ]; then
    grep -q "QUORVA Result" "$work/out.txt" || outcome="status 0 without a verdict"
  elif [ $status -ne 1 ] || [ ! -s "$work/err.txt" ] || grep -qv '^QUORVA: ' "$work/err.txt"; then
    outcome="FAULT: status $status"
    failures=$((failures + 1))
  fi
  printf '%5d MB  %s  %s\n' "$megabytes" "$outcome" "$(head -c 160 "$work/err.txt" | tr '\n' ' ')"
  rm -f "$work"/*
done
exit $((failures > 0))
