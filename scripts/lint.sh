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
run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" \
    "^$root/(app|batch|common|engine|startup|ui|textio|bench|tests)/" > lint-tidy.log 2>&1 ||
    { grep -E 'warning:|error:' lint-tidy.log; rm -f lint-tidy.log; exit 1; }
if [ -f build-fuzz/compile_commands.json ]; then
    run-clang-tidy-14 -quiet -p build-fuzz -j "$(nproc)" "^$root/fuzz/" > lint-tidy.log 2>&1 ||
        { grep -E 'warning:|error:' lint-tidy.log; rm -f lint-tidy.log; exit 1; }
fi
rm -f lint-tidy.log
echo "lint: clean"
