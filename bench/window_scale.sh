#!/bin/bash
# The window at scale, one build against another on the same machine in the
# same run: for each URL file, rounds that alternate between the builds, each
# round measuring the whole window's memory (bench/window_memory.sh) and both
# filters' times (bench_url_input). Prints every round's figures, then the
# medians: memory after loading and its peak as multiples of the file's size
# (above the empty window's own), filters in ms per million items.
#
#   bench/window_scale.sh [--rounds N] BIN_DIR_A BIN_DIR_B FILE...
#
# BIN_DIR holds hostrake and bench_url_input (for example build/bin).
set -euo pipefail
rounds=3
if [[ ${1-} == --rounds ]]; then
    rounds=$2
    shift 2
fi
a="$1"
b="$2"
shift 2
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
trap 'rm -f "$out"' EXIT

for file in "$@"; do
    for ((r = 1; r <= rounds; ++r)); do
        for dir in "$a" "$b"; do
            "$here/window_memory.sh" --label "$dir" "$dir/hostrake" "$file" | tee -a "$out"
            QT_QPA_PLATFORM=offscreen "$dir/bench_url_input" --file "$file" 2>/dev/null |
                awk -v d="$dir" -v f="$file" '
                    /^Remove Entries/ && /removed/ && !/list alone/ {
                        match($0, /"[^"]*"/)
                        name = ($3 == "Not" ? "not containing " : "containing ") \
                            substr($0, RSTART, RLENGTH)
                        s = substr($0, RSTART + RLENGTH + 2) + 0
                        match($0, /of [0-9]+/)
                        n = substr($0, RSTART + 3, RLENGTH - 3)
                        printf "%s filter %s: %.1f ms per million items (%s)\n", d, name,
                            s * 1e9 / n, f
                    }' | tee -a "$out"
        done
    done
    echo "== medians for $file over $rounds rounds"
    for dir in "$a" "$b"; do
        mem=$(grep -F "$dir window memory: file $(awk -v b="$(stat -c %s "$file")" \
            'BEGIN { printf "%.1f", b / 1048576 }') MB" "$out" || true)
        after=$(sed -E 's/.*= ([0-9.]+)x the file, peak .*/\1/' <<<"$mem" | median)
        peak=$(sed -E 's/.*, peak .* = ([0-9.]+)x$/\1/' <<<"$mem" | median)
        echo "$dir: memory after loading ${after}x the file, peak ${peak}x"
        for name in 'containing "WWW."' 'not containing ".Org"' 'containing "zz-none"'; do
            ms=$(grep -F "$dir filter $name: " "$out" | grep -F "($file)" |
                sed -E 's/.*: ([0-9.]+) ms.*/\1/' | median)
            echo "$dir: filter $name ${ms} ms per million items"
        done
    done
done
