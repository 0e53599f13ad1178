#!/bin/bash
# Runs every benchmark once on a small input, so CI notices when one breaks.
set -euo pipefail
dir="${1:-build}"
export QT_QPA_PLATFORM=offscreen
for b in "$dir"/bin/bench_*; do
    echo "-- $b"
    "$b" --count 20000
done
