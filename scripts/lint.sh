#!/usr/bin/env bash
# The project's own sources as clang-format writes them; with --tidy, also free of clang-tidy's findings
# (.clang-tidy) in the program, library and test sources, checked over the compile database of the test build
# (build/release, made by the `test` workflow), one clang-tidy per core. CI runs both. Each finding is listed
# once as file:line: check: message; the whole log is build/clang-tidy.log.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.h' '*.cpp' '*.cu' '*.cuh')
clang-format --dry-run --Werror "${sources[@]}"
[ "${1:-}" = "--tidy" ] || exit 0
if [ ! -f build/release/compile_commands.json ]; then
  echo "lint: no build/release/compile_commands.json; run 'cmake --workflow --preset test' first" >&2
  exit 1
fi
log=build/clang-tidy.log
run-clang-tidy -quiet -p build/release -j "$(nproc)" "^$PWD/(app|quorvagpu|tests)/.*\.cpp$" >"$log" 2>&1 && exit 0
# Colour codes dropped and paths made relative; a header's finding is listed once, not once per includer.
sed -e 's/\x1b\[[0-9;]*m//g' "$log" |
  sed -nE "s#^($PWD/)?([^ :]+):([0-9]+):[0-9]+: (warning|error): (.*) \[([^],]+)[^]]*\]\$#\2:\3: \6: \5#p" |
  sort -t: -k1,1 -k2,2n | uniq >&2
echo "lint: clang-tidy failed (findings above, if any; whole log in $log)" >&2
exit 1
