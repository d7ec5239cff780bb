#!/usr/bin/env bash
# The project's own sources as clang-format writes them; with --tidy, also free of clang-tidy's findings
# (.clang-tidy), checked over the compile database of the test build (build/release, made by the `test`
# workflow). CI runs the format check only, until the findings in the batch, formats and parallax code
# are fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.h' '*.cpp' '*.cu' '*.cuh')
clang-format --dry-run --Werror "${sources[@]}"
[ "${1:-}" = "--tidy" ] || exit 0
run-clang-tidy -quiet -p build/release -j 2 "$PWD/(app|quorvagpu|tests|bench|fuzz)/.*\.cpp$" >build/clang-tidy.log 2>&1 ||
  {
    grep -E "(warning|error):" build/clang-tidy.log | sort -u
    echo "clang-tidy found the faults above (whole log in build/clang-tidy.log)" >&2
    exit 1
  }
