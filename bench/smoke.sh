#!/bin/bash
# Runs every benchmark once on a small input, so CI notices when one breaks.
# bench_batch also fails when --jobs changes the output; give it a real URL
# list too with BENCH_CORPUS=FILE (a 100k-line list takes a few seconds).
set -euo pipefail
dir="${1:-build}"
export QT_QPA_PLATFORM=offscreen
for b in "$dir"/bin/bench_*; do
    echo "-- $b"
    if [[ $b == */bench_batch && -n ${BENCH_CORPUS-} ]]; then
        "$b" --count 20000 --rounds 2 --corpus "$BENCH_CORPUS"
    else
        "$b" --count 20000
    fi
done
