#!/bin/sh
# Builds the libFuzzer targets with clang into build-fuzz/ (or $FUZZ_BUILD)
# and runs each for SECONDS (default 60) from its corpus under fuzz/corpus/.
# Longer runs: scripts/fuzz.sh 3600, or run build-fuzz/bin/fuzz_NAME by hand
# with any libFuzzer options (-max_total_time=, -jobs=, -runs=).
set -e
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${FUZZ_BUILD:-$root/build-fuzz}"
CXX="${CXX:-clang++}" cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHOSTRAKE_FUZZ=ON -DBUILD_TESTING=OFF
targets="fuzz_domain fuzz_line_reader fuzz_distinct_results fuzz_merge fuzz_json_string fuzz_registrable
    fuzz_skin_braces fuzz_url_finder fuzz_decompress"
# shellcheck disable=SC2086
cmake --build "$dir" -j2 --target $targets
for target in $targets; do
    corpus="$root/fuzz/corpus/$target"
    work="$dir/corpus/$target"
    mkdir -p "$corpus" "$work"
    echo "== $target for ${seconds}s"
    "$dir/bin/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work" "$corpus"
done
