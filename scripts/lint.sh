#!/bin/bash
# Checks every C++ file of the tree: its formatting against .clang-format and
# the checks of .clang-tidy. Needs configured build folders (their
# compile_commands.json): BUILD (default build/) for the programs, tests and
# benchmarks, and build-fuzz/ for the fuzz targets when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
root=$(pwd -P)

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Prints only the findings: clang-tidy's own output is long.
tidy() { # build folder, file pattern
    run-clang-tidy-14 -quiet -p "$1" -j "$(nproc)" "$2" > "$log" 2>&1 ||
        { grep -E 'warning:|error:' "$log"; exit 1; }
}
tidy "$build" "^$root/(app|batch|common|engine|startup|ui|textio|bench|tests)/"
if [ -f build-fuzz/compile_commands.json ]; then
    tidy build-fuzz "^$root/fuzz/"
fi
echo "lint: clean"
